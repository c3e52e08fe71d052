#include "app/main_window.h"
#include "app/start_up.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quenlor::PrepareApplication(application);
    return quenlor::RunMainWindow([] { return std::make_unique<quenlor::TForm1>(quenlor::DefaultFormParts()); });
}
