// The fixed texts of the job editor: captions, messages and the help of its "?" buttons.
#pragma once

#include <array>
#include <string>

#include "jobs/job_texts.h"
#include "platform/clock.h"
#include "schedule/schedule_texts.h"

namespace tessivar::app {

inline constexpr const char* kEditorTitle = "新增 / 編輯備份專案";

// btnSave: nothing to write, changes to write, and after "設定時間".
inline constexpr const char* kCaptionClose = "關　閉";
inline constexpr const char* kCaptionSaveChanges = "儲 存 變 更";
inline constexpr const char* kCaptionSaveAllChanges = "儲存所有變更";
inline constexpr const char* kCaptionDiscard = "放棄所有變更";
inline constexpr const char* kCaptionApply = "套　用";

// The job types, in the order of ComJobType.
inline constexpr int kJobTypeCount = 7;
inline constexpr std::array<const char*, kJobTypeCount> kJobTypeEntries = {
    "備份我的最愛清單",
    "備份我的文件夾",
    "備份桌面上的資料",
    "備份 Windows 字型",
    "備份 Outlook Express 郵件",
    "備份 Outlook Express 通訊錄",
    "備份 Internet Explorer Cookies",
};
// The job name each type fills in.
inline constexpr std::array<const char*, kJobTypeCount> kJobTypeNames = {
    "我的最愛",
    "我的文件夾",
    "桌面上的資料",
    "Windows 系統字型",
    "Outlook Express 郵件",
    "Outlook Express 通訊錄",
    "Internet Explorer Cookies",
};

// Messages. Those about a job's fields and its schedule are the core's, as the command line
// says them too.
// A job type whose folder this computer does not have: its job name between the two.
inline constexpr const char* kNoPresetFolderStart = "這部電腦上找不到「";
inline constexpr const char* kNoPresetFolderEnd = "」的資料夾，請自行指定一個來源資料夾。";
inline constexpr const char* kRemoveQuestionStart = "您確定要移除【";
inline constexpr const char* kRemoveQuestionEnd = "】嗎？";
// Esc with work that is not kept yet.
inline constexpr const char* kDiscardJobQuestion =
    "這個備份專案的變更尚未套用，確定要放棄這些變更嗎？";
inline constexpr const char* kDiscardAllQuestion =
    "所有的變更尚未儲存，確定要放棄所有變更並關閉嗎？";

// Titles of the folder picker.
inline constexpr const char* kBrowseSourceTitle = "來源資料夾";
inline constexpr const char* kBrowseDestinationTitle = "目的資料夾";

// The schedule page.
inline constexpr std::array<const char*, 5> kUnitEntries = {
    "每幾分鐘內備份一次", "每幾小時內備份一次", "每幾天內備份一次",
    "每幾週內備份一次",   "每幾個月內備份一次",
};
// The labels around the count lists; the list sits in the blanks.
inline constexpr std::array<const char*, 5> kCountLabels = {
    "我要在每　　　　　分鐘內備份一次", "我要在每　　　　　小時內備份一次",
    "我要在每　　　　　天內備份一次",   "我要在每　　　　　週內備份一次",
    "我要在每　　　　　個月內備份一次",
};

// The versions page.
inline constexpr const char* kVersionsCaption =
    "保留每一次備份的版本（未變更的檔案與前一版共用，不另佔空間）";
// The keep-rule fields, each with its sentence around it: before and after the count.
inline constexpr std::array<std::array<const char*, 2>, 6> kKeepSentences = {{
    {"保留最新的", "個版本"},
    {"保留最近", "天內每天最新的一個版本"},
    {"保留最近", "週內每週最新的一個版本"},
    {"保留最近", "個月內每月最新的一個版本"},
    {"保留最近", "年內每年最新的一個版本"},
    {"剩餘空間少於", "GB 時，先刪除最舊的版本"},
}};
// What the user hears for each field.
inline constexpr std::array<const char*, 6> kKeepFieldNames = {
    "保留最新的版本數",   "保留每天版本的天數", "保留每週版本的週數",
    "保留每月版本的月數", "保留每年版本的年數", "剩餘空間下限 (GB)",
};
// Offered when a job keeps versions in a destination without a date: these go at its end.
inline constexpr const char* kVersionDateTokens = "<yyyy>-<mm>-<dd>-<hh>-<nn>";
inline constexpr const char* kAppendDateTokensQuestion =
    "保留備份版本與保留規則需要目標資料夾含有日期代碼，每一次備份才會存入自己的資料夾。\n\n"
    "要在目標資料夾後面加上 <yyyy>-<mm>-<dd>-<hh>-<nn> 嗎？";

// Help 10 and 11 lie on the versions page.
inline constexpr int kHelpCount = 12;

// The text of help button i (0 to 11), lines separated by "\n". Button 4 shows the
// destination template expanded at the clock's time, under the home folder.
std::string HelpText(int i, const std::string& homeFolder, const Clock& clock);

}  // namespace tessivar::app
