// A whole repair, a cancelled statement and a statement after it, captured on loopback and decoded by
// Wireshark's TDS dissector (tshark, default settings): every reply must decode as tokens, none as a
// fragment of another, and no packet may be malformed.
//
// The client asks for TDS 7.1, as the program does: the dissector reads the tokens of a connection in
// the format of the level the client asked for, not of the one LOGINACK answers.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "repair/server/repair_statements.h"
#include "tests/support/child_process.h"
#include "tests/support/test_server.h"
#include "tests/testserver/odbc_session.h"

namespace quenlor::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kSlowStatement[] = "SELECT N'a slow statement'";
constexpr auto kDeadline = std::chrono::seconds(30);

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Waits until the file holds `part` at least `times` times; false at the deadline.
bool WaitForFileToHold(const std::string& path, const std::string& part, std::size_t times = 1,
                       std::chrono::milliseconds within = kDeadline) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Count(ReadFile(path), part) >= times) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// tshark capturing one TCP port on loopback into a file, in a process group of its own (with its
// dumpcap). It prints a summary line per packet to `summaryPath` as it captures.
class Capture {
public:
    Capture(int port, const std::string& pcapPath, const std::string& summaryPath, const std::string& messagesPath) {
        std::vector<std::string> argv{"tshark", "-i", "lo", "-f", "tcp port " + std::to_string(port),
                                      "-w", pcapPath, "-P", "-l"};
        std::vector<char*> args;
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(127);
            const int out = ::open(summaryPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(messagesPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0) ::_exit(127);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            const int in = ::open("/dev/null", O_RDONLY);
            if (in >= 0) ::dup2(in, STDIN_FILENO);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        if (pid_ > 0) ::setpgid(pid_, pid_);
    }

    ~Capture() { Stop(); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    bool Started() const { return pid_ > 0; }

    // Interrupts the capture, which then writes out what it holds; kills it when it does not end in time.
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGINT);
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(-pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Frames of the capture that match the display filter, decoded with the stand-in's port taken as TDS.
ProcessResult Decode(const std::string& pcapPath, int port, const std::string& filter,
                     const std::vector<std::string>& fields) {
    std::vector<std::string> argv{"tshark", "-r", pcapPath, "-d", "tcp.port==" + std::to_string(port) + ",tds",
                                  "-Y", filter, "-T", "fields", "-E", "occurrence=a", "-E", "aggregator=,"};
    for (const std::string& field : fields) {
        argv.push_back("-e");
        argv.push_back(field);
    }
    return RunProcess(argv, "", {}, std::chrono::seconds(60));
}

// Opens a TCP connection to the port on loopback and resets it at once, sending nothing: the
// capture sees a SYN but no FIN.
void KnockAt(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
}

// tshark may say it captures a moment before packets reach it: the capture is ready once it has
// said so and has seen an empty connection to the port.
::testing::AssertionResult CaptureIsReady(int port, const std::string& summaryPath, const std::string& messagesPath) {
    if (!WaitForFileToHold(messagesPath, "Capturing on"))
        return ::testing::AssertionFailure() << ReadFile(messagesPath);
    const auto knockDeadline = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < knockDeadline) {
        KnockAt(port);
        if (WaitForFileToHold(summaryPath, "SYN", 1, std::chrono::milliseconds(500))) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ReadFile(summaryPath);
}

std::vector<std::vector<std::string>> Lines(const std::string& output) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.find("Running as user") != std::string::npos || line.empty()) continue;
        std::vector<std::string> cells{""};
        for (char c : line) {
            if (c == '\t') {
                cells.emplace_back();
            } else {
                cells.back().push_back(c);
            }
        }
        lines.push_back(std::move(cells));
    }
    return lines;
}

TEST(WireCapture, EveryReplyOfARepairDecodesAsTokensWithNothingMalformed) {
    if (::geteuid() != 0) GTEST_SKIP() << "capturing on loopback needs root; run the tests as root to include it";

    TestServerOptions options;
    options.extraArgs = {"--delay-statement", std::string("120000:") + kSlowStatement};
    TestServer server(options);
    const std::string pcapPath = server.Folder() + "/repair.pcapng";
    const std::string summaryPath = server.Folder() + "/summary.txt";
    const std::string messagesPath = server.Folder() + "/tshark.txt";
    Capture capture(server.Port(), pcapPath, summaryPath, messagesPath);
    ASSERT_TRUE(capture.Started());
    ASSERT_TRUE(CaptureIsReady(server.Port(), summaryPath, messagesPath));

    const std::string name = "sales";
    const std::string folder = server.Folder() + "/data/";
    fs::create_directories(folder);
    const std::string dataPath = folder + name + "_Data.MDF";
    const std::string parkedPath = folder + name + "_Data.mdf1";
    const std::string logPath = folder + name + "_log.ldf";
    std::ofstream(dataPath, std::ios::binary) << "the real data";
    {
        OdbcSession session(server.OdbcConnectionString() + ";TDS_Version=7.1");
        ASSERT_TRUE(session.Connected()) << session.ConnectMessages();
        auto send = [&](const std::vector<std::string>& statements) {
            std::string batch;
            for (const std::string& statement : statements) batch += statement + "\r\n";
            return session.Execute(batch);
        };
        fs::rename(dataPath, parkedPath);
        EXPECT_TRUE(send(BuildBatch(1, name, dataPath, logPath)).succeeded);
        fs::remove(dataPath);
        fs::remove(logPath);
        fs::rename(parkedPath, dataPath);
        EXPECT_FALSE(send(BuildBatch(2, name, dataPath, logPath)).succeeded);  // ONLINE without a log
        for (int batch = 3; batch <= 8; ++batch) {
            EXPECT_TRUE(send(BuildBatch(batch, name, dataPath, logPath)).succeeded) << "batch " << batch;
        }
        EXPECT_TRUE(send(BuildStatusCheck(name)).succeeded);

        const OdbcOutcome timedOut = session.Execute(std::string("SELECT 1\r\n") + kSlowStatement, 1);
        EXPECT_FALSE(timedOut.succeeded);
        const OdbcOutcome after = session.Execute("SELECT N'after the cancel'");
        EXPECT_TRUE(after.succeeded) << after.messages;
        EXPECT_EQ(after.values, std::vector<std::string>{"after the cancel"});
    }
    // Both ends of the repair's connection have closed when the capture holds two FINs.
    ASSERT_TRUE(WaitForFileToHold(summaryPath, "FIN", 2)) << ReadFile(summaryPath);
    capture.Stop();

    const std::string port = std::to_string(server.Port());
    const auto requests = Lines(Decode(pcapPath, server.Port(), "tds && tcp.dstport==" + port, {"tds.type"}).output);
    const auto replies = Lines(Decode(pcapPath, server.Port(), "tds && tcp.srcport==" + port,
                                      {"frame.number", "tds.type", "tds.status", "tds.packet_number",
                                       "tds.prelogin.option.token", "tds.done.status", "tds.doneproc.status"})
                                   .output);
    const auto returnStatuses =
        Lines(Decode(pcapPath, server.Port(), "tds.returnstatus.value", {"tds.returnstatus.value"}).output);
    const std::size_t malformed = Lines(Decode(pcapPath, server.Port(), "_ws.malformed", {"frame.number"}).output).size();
    const std::size_t unknownTokens =
        Lines(Decode(pcapPath, server.Port(), "tds.unknown_tds_token", {"frame.number"}).output).size();

    std::size_t attentions = 0;
    for (const auto& request : requests) attentions += request.at(0) == "6" ? 1 : 0;
    std::size_t decoded = 0;
    std::size_t acknowledgements = 0;
    for (const auto& reply : replies) {
        ASSERT_EQ(reply.size(), 7u) << "frame " << reply.at(0) << " is not a whole reply";
        EXPECT_EQ(reply[1], "4") << "frame " << reply[0];
        EXPECT_EQ(reply[2], "0x01") << "frame " << reply[0];  // one packet, the message's last
        EXPECT_EQ(reply[3], "1") << "frame " << reply[0];
        const bool prelogin = !reply[4].empty();
        const bool endsWithDone = !reply[5].empty() || !reply[6].empty();
        EXPECT_TRUE(prelogin || endsWithDone) << "frame " << reply[0] << " was not decoded as tokens";
        decoded += prelogin || endsWithDone ? 1 : 0;
        if (reply[5] == "0x0020") ++acknowledgements;
    }
    // Every request is answered once; the cancelled batch's reply comes before the acknowledgement.
    EXPECT_EQ(replies.size(), requests.size() - attentions + acknowledgements);
    EXPECT_EQ(attentions, 1u);
    EXPECT_EQ(acknowledgements, 1u);
    EXPECT_FALSE(returnStatuses.empty());
    EXPECT_EQ(malformed, 0u);
    EXPECT_EQ(unknownTokens, 0u);
    std::cout << "captured " << requests.size() << " requests (" << attentions << " attention) and " << replies.size()
              << " replies; decoded as tokens: " << decoded << "; procedure return statuses: "
              << returnStatuses.size() << "; malformed packets: " << malformed
              << "; unknown tokens: " << unknownTokens << "\n";
}

// Logins encrypted as real servers encrypt them, captured and decoded: the TLS handshake inside
// PRELOGIN packets, then the login only or the whole session, with no packet malformed and the plain
// replies of a login-only session still decoded as tokens.
TEST(WireCapture, EncryptedLoginsDecodeWithNothingMalformed) {
    if (::geteuid() != 0) GTEST_SKIP() << "capturing on loopback needs root; run the tests as root to include it";
    for (const std::string mode : {"login", "force"}) {
        SCOPED_TRACE(mode);
        TestServerOptions options;
        options.extraArgs = {"--product-version", "15.0.2000.5", "--encryption", mode};
        TestServer server(options);
        const std::string pcapPath = server.Folder() + "/login.pcapng";
        const std::string summaryPath = server.Folder() + "/summary.txt";
        const std::string messagesPath = server.Folder() + "/tshark.txt";
        Capture capture(server.Port(), pcapPath, summaryPath, messagesPath);
        ASSERT_TRUE(capture.Started());
        ASSERT_TRUE(CaptureIsReady(server.Port(), summaryPath, messagesPath));
        {
            OdbcSession session(server.OdbcConnectionString() + ";TDS_Version=7.1;Encryption=request");
            ASSERT_TRUE(session.Connected()) << session.ConnectMessages();
            EXPECT_TRUE(session.Execute("SELECT encrypt_option FROM sys.dm_exec_connections WHERE session_id = @@SPID")
                            .succeeded);
        }
        ASSERT_TRUE(WaitForFileToHold(summaryPath, "FIN", 2)) << ReadFile(summaryPath);
        capture.Stop();
        const std::size_t handshakes =
            Lines(Decode(pcapPath, server.Port(), "tls.handshake.type", {"frame.number"}).output).size();
        const std::size_t malformed =
            Lines(Decode(pcapPath, server.Port(), "_ws.malformed", {"frame.number"}).output).size();
        // The login that names the protocol level went encrypted: the dissector is told the level.
        const std::size_t plainDone =
            Lines(RunProcess({"tshark", "-r", pcapPath, "-d", "tcp.port==" + std::to_string(server.Port()) + ",tds", "-o",
                              "tds.protocol_type:TDS 7.1", "-Y", "tds.done.status", "-T", "fields", "-e", "frame.number"},
                             "", {}, std::chrono::seconds(60))
                      .output)
                .size();
        EXPECT_GE(handshakes, 2u);  // the ClientHello and the server's answer at least
        EXPECT_EQ(malformed, 0u);
        // Login only: the replies after the login are plain TDS; forced: nothing after the handshake is.
        if (mode == "login") {
            EXPECT_GE(plainDone, 2u);
        } else {
            EXPECT_EQ(plainDone, 0u);
        }
        std::cout << mode << ": TLS handshake messages " << handshakes << ", plain DONE tokens " << plainDone
                  << ", malformed packets " << malformed << "\n";
    }
}

}  // namespace
}  // namespace quenlor::testing
