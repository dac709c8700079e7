// The fixed texts and layout values of the main window.
#pragma once

#include <QKeySequence>
#include <array>

#include "app/main_window/command_state.h"
#include "jobs/job_list_text.h"
#include "ui/program_glyphs.h"

namespace tessivar::ui {

// Status panel 1 while the job list is empty, and once it holds jobs.
inline constexpr const char* kStatusNoJobs = "尚未建立備份工作 ...";
inline constexpr const char* kStatusJobsReady = "備份工作已經就緒 ...";
// While a run that was asked to stop is ending.
inline constexpr const char* kStoppingText = "正在停止...";

inline constexpr const char* JobStatusText(bool hasJobs) {
    return hasJobs ? kStatusJobsReady : kStatusNoJobs;
}

// Widths of the five status panels in pixels; panel 0 holds the progress bar.
inline constexpr std::array<int, 5> kStatusPanelWidths = {55, 190, 80, 80, 4000};

inline constexpr int kLogListColumnCount = 8;
// The run-log list's columns, left to right, in the order of the log row's fields.
enum class LogColumn {
    JobName,
    Status,
    FilesCopied,
    FilesUnchanged,
    FilesFailed,
    RunStart,
    NextRun,
    LogFile
};
static_assert(static_cast<int>(LogColumn::LogFile) + 1 == kLogListColumnCount);

constexpr int ColumnOf(LogColumn column) {
    return static_cast<int>(column);
}

// The run-log list; the last column holds the log file's name and stays hidden.
inline constexpr std::array<JobListColumn, kLogListColumnCount> kLogListColumns = {{
    {"備份專案名稱", 280, false},
    {"狀態", 75, true},
    {"總計", 65, true},
    {"備份", 65, true},
    {"失敗", 65, true},
    {"本次備份時間", 165, true},
    {"下次備份時間", 165, true},
    {"日誌檔名稱", 0, false},
}};

struct ToolButtonDef {
    const char* ToolTip;
    Glyph Icon;
};

inline constexpr int kToolButtonCount = app::kCommandCount;
// Buttons btnTool1 .. btnTool12, left to right.
inline constexpr std::array<ToolButtonDef, kToolButtonCount> kToolButtons = {{
    {"備份所有的專案", Glyph::RunAll},
    {"備份指定專案", Glyph::RunOne},
    {"還原指定專案", Glyph::Restore},
    {"新增 / 編輯備份專案", Glyph::EditJobs},
    {"新增 / 編輯副檔名專案", Glyph::EditFileTypes},
    {"顯示 / 關閉備份日誌", Glyph::LogPane},
    {"啟動 / 關閉時間排程", Glyph::Scheduler},
    {"程式選項", Glyph::Options},
    {"匯出備份設定", Glyph::Export},
    {"匯入備份設定", Glyph::Import},
    {"關於本軟體", Glyph::About},
    {"結束Tessivar", Glyph::Exit},
}};

inline const ToolButtonDef& ToolButtonOf(app::Command command) {
    return kToolButtons[app::ToolbarIndex(command)];
}

// The keyboard's way to the toolbar: Alt+1 .. Alt+9 and Alt+0 for buttons 1 to 10, F1 for
// the help menu and Ctrl+Q for the end of the program.
inline QKeySequence ToolButtonShortcut(app::Command command) {
    if (command == app::Command::Help) {
        return QKeySequence(Qt::Key_F1);
    }
    if (command == app::Command::Exit) {
        return QKeySequence(Qt::CTRL | Qt::Key_Q);
    }
    return QKeySequence(Qt::ALT |
                        static_cast<Qt::Key>(Qt::Key_0 + app::ToolbarNumber(command) % 10));
}

}  // namespace tessivar::ui
