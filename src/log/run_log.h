// The log file of a run: Log/yyyy年mm月dd日hh時mm分.Txt in the application folder, code
// page 950, CR LF. Runs that start in the same minute share one file. Writing is
// buffered; the buffer goes to the file when it holds 64 KiB, when the log closes, and
// when its oldest line is a second old (checked by every line and by MaybeFlush, which a
// run calls while it has nothing to log). A failed open, write or close switches logging
// off for the life of the object; nothing is reported to the run. While switched off, Open
// and Close still create, open and close each run's file, but no line goes into it.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace tessivar {

class RunLog {
public:
    // fileNamePrefix goes before the minute in the file's name: a log of another kind of
    // work ("驗證") never shares a run's file. Such a log also never shares another's file:
    // when the minute's name is taken it gets "-2", "-3" ... before the ending, as such
    // work may run in several processes at once.
    RunLog(std::string appFolder, const Clock& clock, std::string fileNamePrefix = {});
    // Closes a log that is still open, footer included.
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // LogOpen: names the file after the current minute, opens it for appending (creating
    // it) and writes the header. An open log stays open and keeps its path. The path is set
    // even when the open fails. The Log folder is not created here.
    void Open();
    // LogAdd: one line (UTF-8), opening the log first when it is closed. Characters that
    // code page 950 cannot hold, bytes that are not UTF-8 and control characters are
    // written as visible escapes (EscapeForLog).
    void Add(std::string_view line);
    // An action line of the walk: the general date text of now, the literal, the path and
    // the trailing literal. The time stamp text is made at most once a second.
    void AddAction(std::string_view literal, std::string_view path, std::string_view trailing = {});
    // LogClose: footer, flush, close.
    void Close();
    // Writes the buffer when its oldest line is a second old or more.
    void MaybeFlush();

    const std::string& Path() const { return path_; }

    // "2006年01月15日14時05分.Txt".
    static std::string FileName(DateTime t);
    // "2006 年 01 月 15 日 - 下午 02 時 05 分 09 秒".
    static std::string LongStamp(DateTime t);

private:
    struct State;
    // Opens the log when a line comes while it is closed; false while logging is off.
    bool ReadyToWrite();
    std::string appFolder_;
    const Clock& clock_;
    std::string fileNamePrefix_;
    std::string path_;
    State* state_;
};

// The text as it goes into a log file: UTF-8 whose characters all fit code page 950.
// A character outside code page 950 becomes "\u{XXXX}" (hex code point), a byte that is
// not UTF-8 becomes "\x{XX}", and a control character (below 0x20, or 0x7F) "\x{XX}" too.
std::string EscapeForLog(std::string_view text);

}  // namespace tessivar
