#include "tests/support/test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"

namespace quenlor::testing {

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(30);
constexpr auto kStopDeadline = std::chrono::seconds(10);

std::string RandomPassword() {
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string password;
    for (int i = 0; i < 20; ++i) password.push_back(kAlphabet[pick(device)]);
    return password;
}

std::string MakeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenlor-testserver-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(std::string("cannot create a temporary folder: ") + std::strerror(errno));
    }
    return pattern;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Reads the first line of the child's output, until the deadline.
std::string ReadFirstLine(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string line;
    char c = 0;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("quenlor-testserver did not report its port in time");
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("quenlor-testserver ended before it listened (output: " + line + ")");
        if (c == '\n') return line;
        line.push_back(c);
    }
}

}  // namespace

std::string TestServerProgram() {
    return QUENLOR_TESTSERVER_PROGRAM;
}

TestServer::TestServer(TestServerOptions options) : options_(std::move(options)) {
    if (options_.password.empty()) options_.password = RandomPassword();
    folder_ = MakeTemporaryFolder();
    statePath_ = folder_ + "/state.json";
    logPath_ = folder_ + "/batches.log";
    try {
        Start();
    } catch (...) {
        std::filesystem::remove_all(folder_);
        throw;
    }
}

void TestServer::Restart() {
    Stop();
    options_.port = port_;
    Start();
}

void TestServer::Restart(std::vector<std::string> extraArgs) {
    options_.extraArgs = std::move(extraArgs);
    Restart();
}

void TestServer::Start() {
    std::vector<std::string> argv{TestServerProgram(), "--port", std::to_string(options_.port), "--login",
                                  options_.login,      "--state", statePath_, "--log", logPath_};
    if (!options_.digests) argv.emplace_back("--no-digests");
    argv.insert(argv.end(), options_.extraArgs.begin(), options_.extraArgs.end());
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    const std::vector<std::string> environment = EnvironmentWith({{"QUENLOR_TESTSERVER_PASSWORD", options_.password}});
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // A test that dies without its destructor must not leave the server running (and holding the
        // test's output open, which would keep CTest waiting).
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(output[1], 1);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(output[1]);
    if (pid_ < 0) {
        ::close(output[0]);
        throw std::runtime_error("fork failed");
    }
    try {
        const std::string line = ReadFirstLine(output[0], std::chrono::steady_clock::now() + kStartDeadline);
        const std::string prefix = "listening on 127.0.0.1:";
        if (!line.starts_with(prefix)) throw std::runtime_error("unexpected first line from quenlor-testserver: " + line);
        port_ = std::stoi(line.substr(prefix.size()));
    } catch (...) {
        ::close(output[0]);
        Stop();
        throw;
    }
    ::close(output[0]);
}

TestServer::~TestServer() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void TestServer::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopDeadline;
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    exitStatus_ = status;
    pid_ = -1;
}

int TestServer::Port() const {
    return port_;
}

std::string TestServer::Address() const {
    return "127.0.0.1," + std::to_string(port_);
}

const std::string& TestServer::Login() const {
    return options_.login;
}

const std::string& TestServer::Password() const {
    return options_.password;
}

const std::string& TestServer::Folder() const {
    return folder_;
}

int TestServer::ExitStatus() const {
    return exitStatus_;
}

std::string TestServer::OdbcConnectionString() const {
    return "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(port_) + ";UID=" + options_.login + ";PWD={" +
           options_.password + "};ClientCharset=UTF-8";
}

ServerState TestServer::State() const {
    return ParseServerState(ReadFile(statePath_));
}

std::string TestServer::BatchLog() const {
    return ReadFile(logPath_);
}

}  // namespace quenlor::testing
