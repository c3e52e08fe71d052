// A console program run by a test under Wine: pipes for its standard streams, no console.

#include "tests/win32/console_child.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <mutex>
#include <stdexcept>
#include <thread>

namespace quenlor::testing {

namespace {

// One argument as the C run time splits a command line back into arguments.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

void Inheritable(HANDLE* read, HANDLE* write, bool childReads) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    if (!CreatePipe(read, write, &attributes, 0)) throw std::runtime_error("CreatePipe");
    SetHandleInformation(childReads ? *write : *read, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

struct ConsoleChild::Parts {
    PROCESS_INFORMATION process{};
    std::thread readers[2];
    std::mutex mutex;
    std::string texts[2];
};

ConsoleChild::ConsoleChild(const std::string& program, const ConsoleChildOptions& options) : parts_(new Parts) {
    std::wstring commandLine = Quoted(Widen(program));
    for (const std::string& argument : options.arguments) commandLine += L" " + Quoted(Widen(argument));

    // The child's environment: the test's own with the changes, in the order the system keeps it.
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved;
    for (const auto& [name, value] : options.environment) {
        std::vector<wchar_t> before(32768);
        const DWORD length = GetEnvironmentVariableW(Widen(name).c_str(), before.data(), 32768);
        saved.emplace_back(Widen(name), length == 0 ? std::nullopt : std::optional(std::wstring(before.data(), length)));
        SetEnvironmentVariableW(Widen(name).c_str(), value ? Widen(*value).c_str() : nullptr);
    }

    HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
    Inheritable(&inRead, &inWrite, true);
    Inheritable(&outRead, &outWrite, false);
    Inheritable(&errRead, &errWrite, false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS;
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                                        &startup, &parts_->process);
    for (const auto& [name, value] : saved) SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
    CloseHandle(inRead);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!started) {
        const DWORD error = GetLastError();
        CloseHandle(inWrite);
        CloseHandle(outRead);
        CloseHandle(errRead);
        throw std::runtime_error("CreateProcessW failed with error " + std::to_string(error));
    }

    std::thread([inWrite, input = options.input] {
        DWORD written = 0;
        if (!input.empty()) WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
        CloseHandle(inWrite);
    }).detach();
    const HANDLE reads[2] = {outRead, errRead};
    for (int i = 0; i < 2; ++i) {
        parts_->readers[i] = std::thread([this, i, read = reads[i]] {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
                const std::lock_guard lock(parts_->mutex);
                parts_->texts[i].append(buffer, got);
            }
            CloseHandle(read);
        });
    }
}

ConsoleChild::~ConsoleChild() {
    if (WaitForSingleObject(parts_->process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(parts_->process.hProcess, 1);
    for (std::thread& reader : parts_->readers) {
        if (reader.joinable()) reader.join();
    }
    CloseHandle(parts_->process.hThread);
    CloseHandle(parts_->process.hProcess);
    delete parts_;
}

int ConsoleChild::Wait(std::chrono::milliseconds deadline) {
    if (WaitForSingleObject(parts_->process.hProcess, static_cast<DWORD>(deadline.count())) != WAIT_OBJECT_0) return -1;
    for (std::thread& reader : parts_->readers) {
        if (reader.joinable()) reader.join();
    }
    DWORD status = 0;
    GetExitCodeProcess(parts_->process.hProcess, &status);
    return static_cast<int>(status);
}

std::string ConsoleChild::Output() {
    const std::lock_guard lock(parts_->mutex);
    return parts_->texts[0];
}

std::string ConsoleChild::Errors() {
    const std::lock_guard lock(parts_->mutex);
    return parts_->texts[1];
}

}  // namespace quenlor::testing
