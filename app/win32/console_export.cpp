// The console program's export as a child process: found beside this program, started without a
// window in a job of its own, its progress lines read through a pipe.
#include "app/win32/console_export.h"

#include "app/win32/command_line.h"
#include "platform/text/language.h"
#include "repair/telling/repair_texts.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <vector>

namespace quenlor {

namespace {

// A handle closed when it goes.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~OwnedHandle() { Reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }
    void Reset() {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_;
};

std::string LanguageName() { return RunLanguage() == Language::English ? "en" : "zh"; }

// A job whose last handle's closing ends every process in it: this process's end ends the child.
HANDLE JobEndingWithThisProcess() {
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

}  // namespace

std::string ConsoleProgramBesideThisProgram() {
    std::vector<wchar_t> path(MAX_PATH);
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) throw Exception(RepairText::kOwnFolderUnknown.str());
        if (length < path.size()) {
            std::wstring own(path.data(), length);
            return Narrow(own.substr(0, own.find_last_of(L"\\/") + 1)) + kConsoleProgramName;
        }
        path.resize(path.size() * 2);
    }
}

bool ConsoleProgramExists(const std::string& program) {
    const DWORD attributes = GetFileAttributesW(Widen(program).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ConsoleExportCommand(const std::string& copy, const std::string& folder) {
    return std::string(kConsoleProgramName) + " export " + Narrow(QuotedArgument(Widen(copy))) + " --to " +
           Narrow(QuotedArgument(Widen(folder)));
}

ConsoleExportEnd RunConsoleExport(const std::string& program, const std::string& copy, const std::string& folder,
                                  const std::function<void(const cli::ExportProgressLine&)>& progress) {
    const std::wstring path = Widen(program);
    std::wstring commandLine = CommandLineOf(path, {L"export", L"--to", Widen(folder), L"--progress-lines", L"--lang",
                                                    Widen(LanguageName()), L"--", Widen(copy)});

    // Only the pipe's writing end and the empty input are inherited.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    OwnedHandle reading, writing;
    if (!CreatePipe(reading.out(), writing.out(), &inherited, 0) ||
        !SetHandleInformation(reading.get(), HANDLE_FLAG_INHERIT, 0))
        throw Exception(RepairText::kNoPipeForConsoleProgram.str());
    const OwnedHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                        OPEN_EXISTING, 0, nullptr));
    const OwnedHandle job(JobEndingWithThisProcess());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = writing.get();
    startup.hStdError = writing.get();
    PROCESS_INFORMATION process{};
    // The program by its full path, never searched for; suspended until it is in the job.
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &process)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) throw ConsoleProgramMissing(program);
        throw Exception(RepairText::ConsoleProgramNotStarted(program, static_cast<unsigned>(error)));
    }
    const OwnedHandle child(process.hProcess);
    const OwnedHandle thread(process.hThread);
    // A process already in a job that allows no other (before Windows 8) cannot be put in one; it still
    // runs under the window's eyes, which wait for it and refuse to close meanwhile.
    if (job.get() != nullptr) AssignProcessToJobObject(job.get(), child.get());
    ResumeThread(thread.get());
    // The pipe ends when the child's copy of its writing end goes with it.
    writing.Reset();

    ConsoleExportEnd end;
    std::string pending;
    const auto take = [&](std::string line) {
        if (const auto read = cli::ReadExportProgressLine(line)) {
            if (read->kind == cli::ExportProgressLine::Kind::Done) {
                end.done = *read;
            } else if (progress) {
                progress(*read);
            }
            return;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) end.messages += (end.messages.empty() ? "" : "\n") + line;
    };
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(reading.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        for (std::size_t at = pending.find('\n'); at != std::string::npos; at = pending.find('\n')) {
            take(pending.substr(0, at));
            pending.erase(0, at + 1);
        }
    }
    if (!pending.empty()) take(pending);
    WaitForSingleObject(child.get(), INFINITE);
    DWORD status = 0;
    if (GetExitCodeProcess(child.get(), &status)) end.exitStatus = static_cast<int>(status);
    return end;
}

}  // namespace quenlor
