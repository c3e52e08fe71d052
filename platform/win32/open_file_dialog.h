#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quenlor {

// OpenDialogFile: Windows' own open-file dialog (GetOpenFileNameW) for one file, with every
// file listed, no default extension, no initial folder and the read-only box hidden; a name
// that does not exist, in a folder that does not exist, may be typed. It opens centred
// horizontally on the monitor of the active window with one third of the free height above
// it. Its current file name (a full path of at most 259 characters) starts empty, is replaced
// by each confirmed choice, stays as it was on cancel, and is offered again when it reopens.
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;

    // Runs the dialog modally: true when the user confirmed a file name.
    virtual bool Execute();

    // The last confirmed path (UTF-8); empty before the first.
    const std::string& FileName() const { return fileName_; }

    // Test hook: while answers are queued, Execute takes the next one instead of showing the
    // dialog (a path confirms that path, no value is a cancel) and records the file name it
    // would have offered.
    struct TestHook {
        std::deque<std::optional<std::string>> nextAnswers;
        std::vector<std::string> offeredFileNames;
    };
    static TestHook& testHook();
    static void setNextFileName(const std::string& path) { testHook().nextAnswers.emplace_back(path); }
    static void setNextCancel() { testHook().nextAnswers.emplace_back(std::nullopt); }

private:
    std::string fileName_;
};

}  // namespace quenlor
