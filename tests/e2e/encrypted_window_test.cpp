// The window's repair over the encryption a server negotiates: the login only by default from 2005 on,
// the whole session when the server forces it, and the report saying which.

#include "tests/e2e/end_to_end_fixture.h"

#include "repair/telling/connection_texts.h"

namespace quenlor {
namespace {

using namespace end_to_end;
using ::testing::HasSubstr;

class EncryptedWindow : public RepairEndToEnd {
protected:
    // The report the run left beside the data file.
    std::string Report() const {
        for (const auto& entry : fs::directory_iterator(data)) {
            if (entry.path().filename().string().find("_repair_") != std::string::npos) return Read(entry.path());
        }
        return {};
    }

    void RepairWithEncryption(const std::vector<std::string>& serverArgs, const std::string& reported,
                              const std::string& logged) {
        StartServer(serverArgs);
        Write(data / "sales_Data.mdf", testing::DataFileBytes({.version = 904, .createVersion = 904}));
        Write(data / "sales_log.ldf", "damaged log");
        OpenWindow();
        Choose(data / "sales_Data.mdf");
        Repair();
        EXPECT_THAT(Errors(), ::testing::ElementsAre());
        EXPECT_THAT(Information(), ::testing::Contains("修复完成"));
        EXPECT_THAT(Report(), HasSubstr(reported));
        EXPECT_THAT(server->BatchLog(), HasSubstr(logged));
        EXPECT_TRUE(Button2Idle());
    }
};

TEST_F(EncryptedWindow, TheLoginOnlyByDefaultFrom2005On) {
    RepairWithEncryption({"--product-version", "15.0.2000.5"},
                         ConnectionText::kLoginOnlyEncrypted.str() + ConnectionText::kCertificateTrustedHere.str(),
                         "encryption: the login only");
}

TEST_F(EncryptedWindow, TheWholeSessionWhenTheServerForcesIt) {
    RepairWithEncryption({"--product-version", "15.0.2000.5", "--encryption", "force"},
                         ConnectionText::kSessionEncrypted.str() + ConnectionText::kCertificateTrustedHere.str(),
                         "encryption: the whole session");
}

}  // namespace
}  // namespace quenlor
