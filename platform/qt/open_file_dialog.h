#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFileDialog;

namespace quenlor {

// OpenDialogFile: Qt's own file dialog for opening one file, with every file listed, no
// default extension and no initial folder; a name that does not exist may be typed. Its
// current file name (a full path) starts empty, is replaced by each confirmed choice, stays
// as it was on cancel, and is offered in the name box when the dialog opens again.
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;

    // Runs the dialog modally: true when the user confirmed a file name.
    virtual bool Execute();

    // The last confirmed path, in the file system's encoding; empty before the first.
    const std::string& FileName() const { return fileName_; }

    // The dialog as Execute runs it, built but not shown.
    std::unique_ptr<QFileDialog> Create() const;

    // Where a dialog of this outer size opens: centred horizontally on the screen area,
    // with a third of the free height above it.
    static QPoint PlacementFor(const QRect& screenArea, const QSize& size);

    // Test hook: while answers are queued, Execute takes the next one instead of showing
    // the dialog (a path confirms that path as the dialog would return it, no value is a
    // cancel) and records the file name it would have offered.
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
