// `quenlor repair` at its first contact with a server: each way a connection or a login fails, a login
// without the rights, and each encryption the server negotiates, through the built program against
// the stand-in in each of its modes.

#include "repair/telling/connection_texts.h"
#include "tests/support/data_file_pages.h"
#include "tests/support/program_session.h"
#include "tests/support/test_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>

namespace quenlor {
namespace {

namespace fs = std::filesystem;
using testing::ProgramEnd;
using testing::ProgramOptions;
using testing::TestServer;
using testing::TestServerOptions;
using ::testing::HasSubstr;
using ::testing::Not;

const std::vector<std::string> kServer2019 = {"--product-version", "15.0.2000.5"};

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A port on loopback where nothing listens: bound, then closed.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class ConnectionEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("quenlor-connection-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A data file of that version and its damaged log, in a folder of the case's own.
    fs::path WriteFiles(const std::string& name, int version) {
        std::string folderName = name;
        std::replace(folderName.begin(), folderName.end(), ' ', '-');
        const fs::path data = folder / folderName;
        fs::create_directories(data);
        std::ofstream(data / "sales_Data.mdf", std::ios::binary)
            << testing::DataFileBytes({.version = version, .createVersion = version});
        std::ofstream(data / "sales_log.ldf", std::ios::binary) << "damaged log";
        return data;
    }

    std::map<std::string, std::string> FilesIn(const fs::path& data) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(data)) files[entry.path().filename().string()] = Read(entry.path());
        return files;
    }

    // `quenlor repair --yes --lang en [arguments]` against ADDRESS, the password from the environment.
    ProgramEnd Repair(const std::string& address, const std::string& login, const std::string& password,
                      const fs::path& data, const std::vector<std::string>& arguments = {}) {
        ProgramOptions options;
        options.argv = {QUENLOR_PROGRAM, "repair", "-S", address, "-U", login, "--yes", "--lang", "en"};
        options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
        options.argv.push_back((data / "sales_Data.mdf").string());
        options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SQLCMDSERVER", "SQLCMDUSER"};
        options.set = {{"LANG", "C"}, {"SQLCMDPASSWORD", password}};
        out.clear();
        err.clear();
        return testing::RunProgram(options, &out, &err);
    }

    fs::path folder;
    std::string out;
    std::string err;
};

// Each failure to connect or log in ends with the tool's explanation above the driver's words, exit
// status 2, nothing touched; the Sybase-era wording never stands alone.
TEST_F(ConnectionEndToEnd, EveryFailureToConnectOrLogInIsExplained) {
    using namespace ConnectionText;
    struct Case {
        std::string name;
        std::vector<std::string> serverArgs;  // none: no server at all
        std::string explanation;
        bool wrongPassword = false;
    };
    const Case cases[] = {
        {"nothing listens", {}, std::string(kNothingListens.in(Language::English))},
        {"wrong password", {"--product-version", "15.0.2000.5"}, std::string(kLoginFailed.in(Language::English)), true},
        {"disabled", {"--login-disabled"}, std::string(kLoginDisabled.in(Language::English))},
        {"expired", {"--password-expired"}, std::string(kPasswordExpired.in(Language::English))},
        {"must change", {"--password-must-change"}, std::string(kPasswordMustChange.in(Language::English))},
        {"database 4060", {"--login-database-unavailable", "4060"}, std::string(kLoginDatabase.in(Language::English))},
        {"database 4064", {"--login-database-unavailable", "4064"}, std::string(kLoginDatabase.in(Language::English))},
        {"protocol level", {"--lowest-tds", "7.4"}, std::string(kClosedAtLogin.in(Language::English))},
        {"strict 2022",
         {"--product-version", "16.0.1000.6", "--encryption", "strict"},
         std::string(kStrictEncryption.in(Language::English))},
        {"no answer", {"--no-answer"}, std::string(kNoAnswer.in(Language::English))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = WriteFiles(c.name, c.name == "wrong password" ? 904 : 539);
        const auto before = FilesIn(data);
        std::unique_ptr<TestServer> server;
        std::string address = "127.0.0.1," + std::to_string(ClosedPort());
        std::string login = "quenlor";
        std::string password = "unused";
        if (c.name != "nothing listens") {
            TestServerOptions options;
            options.extraArgs = c.serverArgs;
            server = std::make_unique<TestServer>(options);
            address = server->Address();
            login = server->Login();
            password = c.wrongPassword ? server->Password() + "x" : server->Password();
        }
        const ProgramEnd end = Repair(address, login, password, data);
        EXPECT_EQ(end.exitCode, 2) << out << err;
        const std::string said = out + err;
        EXPECT_THAT(said, HasSubstr(c.explanation));
        EXPECT_THAT(said, HasSubstr(std::string(kDriverSaid.in(Language::English))));
        if (said.find("Adaptive Server") != std::string::npos) {
            EXPECT_LT(said.find(c.explanation), said.find("Adaptive Server"));
        }
        EXPECT_EQ(FilesIn(data), before);
        if (server) {
            EXPECT_THAT(server->BatchLog(), Not(HasSubstr("CREATE DATABASE")));
        }
    }
}

// A login without sysadmin stops the run with the right named and nothing changed, on both
// generations; what the server was sent is reads only.
TEST_F(ConnectionEndToEnd, ALoginWithoutTheRightsStopsBeforeAnythingMoves) {
    struct Case {
        std::string name;
        std::vector<std::string> serverArgs;
        int version;
        std::string named;
    };
    const Case cases[] = {
        {"2000 public", {"--login-rights", "public"}, 539, "DBCC REBUILD_LOG"},
        {"2019 dbcreator", With(kServer2019, {"--login-rights", "dbcreator"}), 904, "REPAIR_ALLOW_DATA_LOSS"},
        {"2019 public", With(kServer2019, {"--login-rights", "public"}), 904, "CREATE ANY DATABASE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = WriteFiles(c.name, c.version);
        const auto before = FilesIn(data);
        TestServerOptions options;
        options.extraArgs = c.serverArgs;
        TestServer server(options);
        const ProgramEnd end = Repair(server.Address(), server.Login(), server.Password(), data);
        EXPECT_EQ(end.exitCode, 2) << out << err;
        EXPECT_THAT(out + err, HasSubstr("not a member of the sysadmin fixed server role"));
        EXPECT_THAT(out + err, HasSubstr(c.named));
        EXPECT_EQ(FilesIn(data), before);
        static const std::regex batch("=== connection \\d+ batch \\d+ ===\\n([\\s\\S]*?)\\n=== end ===\\n");
        const std::string log = server.BatchLog();
        for (auto it = std::sregex_iterator(log.begin(), log.end(), batch); it != std::sregex_iterator(); ++it) {
            const std::string text = (*it)[1].str();
            EXPECT_TRUE(text.rfind("SELECT ", 0) == 0 || text.rfind("SET ", 0) == 0) << text;
        }
    }
}

// Each encryption a server negotiates ends a whole repair with its proof, and the report says how the
// session was encrypted; the stand-in's log shows the handshake took place.
TEST_F(ConnectionEndToEnd, EachEncryptionAServerNegotiatesEndsTheRepair) {
    using namespace ConnectionText;
    struct Case {
        std::string name;
        std::vector<std::string> serverArgs;
        std::vector<std::string> arguments;
        int version;
        std::string reported;
        std::string logged;  // the stand-in's event, empty: none
    };
    const std::string here(kCertificateTrustedHere.in(Language::English));
    const std::string asked(kCertificateTrustedAsked.in(Language::English));
    const std::string certificate = (folder / "certificate.pem").string();
    const Case cases[] = {
        {"2000 none", {}, {}, 539, std::string(kEncryptionUnknown.in(Language::English)) + here, ""},
        {"2019 login by default", kServer2019, {}, 904, std::string(kLoginOnlyEncrypted.in(Language::English)) + here,
         "encryption: the login only"},
        {"2019 forced", With(kServer2019, {"--encryption", "force"}), {}, 904,
         std::string(kSessionEncrypted.in(Language::English)) + here, "encryption: the whole session"},
        {"2000 forced", {"--encryption", "force"}, {"-C"}, 539,
         std::string(kEncryptionUnknown.in(Language::English)) + asked, "encryption: the whole session"},
        {"2022 login with --encrypt", {"--product-version", "16.0.1000.6"}, {"--encrypt"}, 957,
         std::string(kSessionEncrypted.in(Language::English)) + here, "encryption: the whole session"},
        {"2019 checked against its certificate",
         With(kServer2019, {"--certificate-name", "127.0.0.1", "--write-certificate", certificate}),
         {"--ca-file", certificate}, 904,
         std::string(kLoginOnlyEncrypted.in(Language::English)) + en::ConnectionText::CertificateCheckedAgainst(certificate),
         "encryption: the login only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = WriteFiles(c.name, c.version);
        TestServerOptions options;
        options.extraArgs = c.serverArgs;
        TestServer server(options);
        const ProgramEnd end = Repair(server.Address(), server.Login(), server.Password(), data, c.arguments);
        EXPECT_EQ(end.exitCode, 0) << out << err;
        const std::smatch found = [&] {
            std::smatch match;
            static const std::regex report("(/\\S+_repair_[0-9-]+\\.txt)");
            std::regex_search(out, match, report);
            return match;
        }();
        ASSERT_FALSE(found.empty()) << out;
        EXPECT_THAT(Read(found[1].str()), HasSubstr(c.reported));
        if (!c.logged.empty()) {
            EXPECT_THAT(server.BatchLog(), HasSubstr(c.logged));
        }
    }
}

// What the connection's security refuses ends before anything is sent beyond the read that finds it,
// nothing touched: --encrypt against a server that encrypts the login only, or one that cannot
// encrypt; a checked certificate that bears another name; contradicting options.
TEST_F(ConnectionEndToEnd, WhatTheConnectionsSecurityRefusesTouchesNothing) {
    using namespace ConnectionText;
    const std::string certificate = (folder / "certificate.pem").string();
    struct Case {
        std::string name;
        std::vector<std::string> serverArgs;
        std::vector<std::string> arguments;
        std::string said;
        int exitCode = 2;
    };
    const Case cases[] = {
        {"--encrypt, the login only", With(kServer2019, {"--encrypt-login-only-always"}), {"--encrypt"},
         std::string(kNotEncryptedRefused.in(Language::English))},
        {"--encrypt, no certificate", {}, {"-N"}, std::string(kServerCannotEncrypt.in(Language::English))},
        {"a certificate of another name", With(kServer2019, {"--write-certificate", certificate}),
         {"--ca-file", certificate}, std::string(kCertificateRefused.in(Language::English))},
        {"-C and --ca-file", kServer2019, {"-C", "--ca-file", certificate}, "--trust-server-certificate and --ca-file", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = WriteFiles(std::to_string(&c - cases), 904);
        const auto before = FilesIn(data);
        TestServerOptions options;
        options.extraArgs = c.serverArgs;
        TestServer server(options);
        const ProgramEnd end = Repair(server.Address(), server.Login(), server.Password(), data, c.arguments);
        EXPECT_EQ(end.exitCode, c.exitCode) << out << err;
        EXPECT_THAT(out + err, HasSubstr(c.said));
        EXPECT_EQ(FilesIn(data), before);
        static const std::regex batch("=== connection \\d+ batch \\d+ ===\\n([\\s\\S]*?)\\n=== end ===\\n");
        const std::string log = server.BatchLog();
        std::vector<std::string> batches;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), batch); it != std::sregex_iterator(); ++it)
            batches.push_back((*it)[1].str());
        // At most the one read of the session's encryption.
        EXPECT_LE(batches.size(), 1u) << log;
        for (const std::string& text : batches) EXPECT_THAT(text, HasSubstr("encrypt_option"));
    }
    // No freetds.conf of a run is left behind.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr("quenlor-freetds-")));
}

}  // namespace
}  // namespace quenlor
