// The schedule page's messages, said the same by the window and the command line.
#pragma once

namespace tessivar {

inline constexpr const char* kNoStep = "請選擇一個您所要備份的時間！";
// The excluded weekday's name stands between the two.
inline constexpr const char* kWeekdayStart = "您的指定的 ";
inline constexpr const char* kWeekdayEnd = " 時間並無法讓備份工作正常進行！";
inline constexpr const char* kAllWeekdays = "您所指定的星期無法辨識，備份工作將會無法正常進行！";
inline constexpr const char* kBadDate = "非正確的日期格式！";
inline constexpr const char* kNoNextRun =
    "依照這個排程，備份工作將不會再執行，請重新指定開始備份日期與時間！";

}  // namespace tessivar
