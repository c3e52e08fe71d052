#pragma once

// The real window, the real query component and real files against the stand-in server, for
// the end-to-end tests of the repair.

#include "app/qt/click_button.h"
#include "app/qt/main_window.h"
#include "platform/odbc/odbc_query.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/error_display.h"
#include "platform/qt/information_dialog.h"
#include "platform/qt/open_file_dialog.h"
#include "platform/qt/question_dialog.h"
#include "platform/responsive_query.h"
#include "repair/run/repair_procedure.h"
#include "repair/telling/repair_texts.h"
#include "tests/support/data_file_pages.h"
#include "tests/support/test_server.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace quenlor::end_to_end {

namespace fs = std::filesystem;
using quenlor::testing::TestServer;
using quenlor::testing::TestServerOptions;
using ::testing::ElementsAre;

inline std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void Write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string Sha256Hex(const std::string& content) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr);
    std::ostringstream hex;
    for (unsigned int i = 0; i < length; ++i) hex << std::hex << std::setw(2) << std::setfill('0') << int(digest[i]);
    return hex.str();
}

// Deletes like the real file system, except that it cannot delete one given path.
class FilesWithUndeletable : public PosixFileSystem {
public:
    explicit FilesWithUndeletable(std::string path) : undeletable_(std::move(path)) {}
    bool Delete(const std::string& path) override { return path != undeletable_ && PosixFileSystem::Delete(path); }

private:
    std::string undeletable_;
};

class RepairEndToEnd : public ::testing::Test {
protected:
    // A primary data file of the stand-in's default version (SQL Server 2000), not shut down cleanly.
    const std::string dataContent =
        testing::DataFileBytes({.version = 539, .createVersion = 539, .cleanlyShutDown = false});

    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("quenlor-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        data = folder / "data";
        fs::create_directories(data);
        InformationDialog::testHook().setAnswering(true);
        ErrorDisplay::testHook().setAnswering(true);
        OpenFileDialog::testHook().nextAnswers.clear();
        QuestionDialog::testHook() = {};
    }

    void TearDown() override {
        form.reset();
        QuestionDialog::testHook() = {};
        InformationDialog::testHook().setAnswering(false);
        ErrorDisplay::testHook().setAnswering(false);
        server.reset();
        fs::remove_all(folder);
    }

    void StartServer(std::vector<std::string> extraArgs = {}) {
        TestServerOptions options;
        options.extraArgs = std::move(extraArgs);
        server = std::make_unique<TestServer>(options);
    }

    void OpenWindow(std::unique_ptr<FileSystem> files = nullptr, std::chrono::seconds commandTimeout = {}) {
        auto odbc = std::make_unique<OdbcQuery>();
        odbc->SetConnectionTimeout(std::chrono::seconds(5));
        if (commandTimeout.count() > 0) odbc->SetCommandTimeout(commandTimeout);
        FormParts parts;
        parts.query = std::make_unique<ResponsiveQuery>(std::move(odbc));
        parts.fileSystem = std::move(files);
        form = std::make_unique<TForm1>(std::move(parts));
        form->show();
    }

    // Chooses the file through Button1 and fills in the connection fields.
    void Choose(const fs::path& path) {
        OpenFileDialog::setNextFileName(path.string());
        form->Button1->click();
        form->sv_name->setText(QString::fromStdString(server->Address()));
        form->db_user->setText(QString::fromStdString(server->Login()));
        form->db_pwd->setText(QString::fromStdString(server->Password()));
    }

    void Repair() { form->Button2->click(); }

    // A first whole repair of sales_Data.mdf, which leaves the connection open and the database in service.
    void RepairSalesOnce() {
        Write(data / "sales_Data.mdf", dataContent);
        OpenWindow();
        Choose(data / "sales_Data.mdf");
        Repair();
        ASSERT_THAT(Information(), ElementsAre("修复完成"));
    }

    std::vector<std::string> Information() const { return InformationDialog::testHook().texts(); }
    std::vector<std::string> Errors() const { return ErrorDisplay::testHook().texts(); }
    // The lines of the one dialog of a run that stopped: the error display, and no information.
    std::vector<std::string> StopLines() const {
        EXPECT_THAT(Information(), ::testing::ElementsAre());
        std::vector<std::string> lines;
        if (Errors().size() != 1u) {
            ADD_FAILURE() << "dialogs of the error display: " << ::testing::PrintToString(Errors());
            return lines;
        }
        std::istringstream text(Errors().front());
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    bool Button2Idle() const { return form->Button2->isEnabled() && form->Button2->text() == "点击修复"; }

    fs::path folder;
    fs::path data;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<TForm1> form;
};

// Calls look every few milliseconds while the window waits in a repair run.
class Observer {
public:
    explicit Observer(std::function<void()> look) : look_(std::move(look)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look_(); });
        timer_.start(10);
    }

private:
    std::function<void()> look_;
    QTimer timer_;
};

#define EXPECT_FILES_UNTOUCHED(folderPath, files)                                                              \
    do {                                                                                                     \
        for (const auto& [name, content] : files) EXPECT_EQ(Read((folderPath) / name), content) << name;     \
        EXPECT_EQ(std::distance(fs::directory_iterator(folderPath), fs::directory_iterator()),              \
                  static_cast<std::ptrdiff_t>(std::size(files)));                                            \
    } while (false)

}  // namespace quenlor::end_to_end
