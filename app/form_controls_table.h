#pragma once

// The controls of the main window by the names of the form's table, typed as each toolkit makes
// them, and their taking from what the toolkit made: written once for both windows.

#include <string_view>
#include <type_traits>

namespace quenlor {

// The controls of the form's table (app/form_controls.h), as the toolkit types them.
template <typename Toolkit>
struct FormControls {
    typename Toolkit::Button* Button1 = nullptr;
    typename Toolkit::Field* Edit1 = nullptr;
    typename Toolkit::Field* sv_name = nullptr;
    typename Toolkit::Field* db_name = nullptr;
    typename Toolkit::Field* db_user = nullptr;
    typename Toolkit::Label* Label1 = nullptr;
    typename Toolkit::Label* Label2 = nullptr;
    typename Toolkit::Label* Label3 = nullptr;
    typename Toolkit::Label* Label4 = nullptr;
    typename Toolkit::Field* db_pwd = nullptr;
    typename Toolkit::Button* Button2 = nullptr;
    typename Toolkit::GroupBox* GroupBox1 = nullptr;
    typename Toolkit::GroupBox* GroupBox2 = nullptr;
    typename Toolkit::Label* Label5 = nullptr;
    typename Toolkit::Label* Label6 = nullptr;
    typename Toolkit::Label* Label7 = nullptr;
    typename Toolkit::Label* Label8 = nullptr;
    typename Toolkit::CheckBox* CheckBox1 = nullptr;        // "修复前复制数据文件（推荐）"
    typename Toolkit::Label* StatusLine = nullptr;          // the current step of a run
    typename Toolkit::ProgressBar* ProgressBar1 = nullptr;  // the safety copy's progress
    typename Toolkit::Label* FileLine = nullptr;            // under Edit1: what the chosen file is

    // Takes each control by its name in the form's table from what made(name) gives.
    template <typename Made>
    void TakeFrom(Made&& made) {
        const auto take = [&made](auto*& control, std::string_view name) {
            control = static_cast<std::remove_reference_t<decltype(control)>>(made(name));
        };
        take(Button1, "Button1");
        take(Edit1, "Edit1");
        take(sv_name, "sv_name");
        take(db_name, "db_name");
        take(db_user, "db_user");
        take(Label1, "Label1");
        take(Label2, "Label2");
        take(Label3, "Label3");
        take(Label4, "Label4");
        take(db_pwd, "db_pwd");
        take(Button2, "Button2");
        take(GroupBox1, "GroupBox1");
        take(GroupBox2, "GroupBox2");
        take(Label5, "Label5");
        take(Label6, "Label6");
        take(Label7, "Label7");
        take(Label8, "Label8");
        take(CheckBox1, "CheckBox1");
        take(StatusLine, "StatusLine");
        take(ProgressBar1, "ProgressBar1");
        take(FileLine, "FileLine");
    }
};

}  // namespace quenlor
