// add, set, remove and show through the real quillmere-cli: every case is checked against
// the job file's bytes and against list --json, every refusal with its message and exit
// status and a job file left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/cp950.h"
#include "platform/instance_lock.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;

// The text "上午 12:00:00" is how the saver writes a job that never ran.
constexpr const char* kNeverRun = "上午 12:00:00";
// The masks the filter set "文書檔案" stands for, in stored order; cases that use --filter-set expect
// exactly this text in the job's mask field, so any change of order or spelling shows up as a byte
// difference.
constexpr const char* kDocumentMasks =
    "*.txt;*.rtf;*.dot;*.xls;*.xlt;*.mdb;*.ppt;*.pps;*.pdf;*.doc;*.xlw;*.mht;*.xml;*.pot;*.ppz;"
    "*.xlb;*.wks;*.tsv;*.csv";

// Every test gets its own scratch folder holding the application folder, a home folder and a
// source folder. The job file lives at app_/Backup.rtm and is never made here, so a test starts
// with no jobs unless it writes a file itself.
class JobCommandsTest : public ::testing::Test {
public:
    // The CLI is installed before the folders are made. The source and home folders must exist,
    // because add refuses a missing source without --yes.
    void SetUp() override {
        InstallCli(app_);
        fs::create_directories(source_);
        fs::create_directories(home_);
    }

    // Each run sets HOME to the scratch home folder, so a job added without --destination gets
    // {home}/Backup/ as its destination, as the expected lines show.
    CliResult Cli(const std::vector<std::string>& args) const {
        return RunCli(app_, args, CliOptions{std::nullopt, {"HOME=" + home_}});
    }

    // A job file line from its UTF-8 text, "{src}" standing for the source folder.
    std::string Line(std::string text) const {
        // Every "{src}" is replaced, and then every "{home}"; 5 and 6 are the lengths of those two
        // markers. The result gets CRLF and is encoded to code page 950, and that encoding is
        // dereferenced, so the text must hold only characters that code page can store.
        for (std::size_t at; (at = text.find("{src}")) != std::string::npos;) {
            text.replace(at, 5, source_);
        }
        for (std::size_t at; (at = text.find("{home}")) != std::string::npos;) {
            text.replace(at, 6, home_);
        }
        return *EncodeCp950(text + "\r\n");
    }

    // Only arguments that are exactly "{src}" are replaced, not text inside a longer argument.
    // source_ ends in a slash, so the folder reaches the CLI in the form the saver writes.
    std::vector<std::string> WithSource(std::vector<std::string> args) const {
        for (std::string& arg : args) {
            if (arg == "{src}") {
                arg = source_;
            }
        }
        return args;
    }

    // Overwrites the job file with the given bytes, as they are.
    void WriteJobFile(const std::string& bytes) const {
        WriteFileBytes(app_ + "/Backup.rtm", bytes);
    }

    // A missing job file reads as "", the same as an empty one, so checks after remove cannot tell
    // the two apart.
    std::string JobFile() const {
        return fs::exists(app_ + "/Backup.rtm") ? ReadFileBytes(app_ + "/Backup.rtm") : "";
    }

    // The line of list --json that names the job.
    std::string JsonOf(const std::string& name) const {
        // The expectation on the exit code only records a failure and does not stop, so a failed
        // list still gets scanned and simply yields no match.
        const CliResult list = Cli({"list", "--json"});
        EXPECT_EQ(list.ExitCode, 0) << list.Stderr;
        // Matching the quoted name with its key keeps "docs" from matching a line whose name only
        // contains it, and the match is case-sensitive, so "DOCS" is a different key.
        const std::string key = "\"name\":\"" + name + "\"";
        std::size_t start = 0;
        while (start < list.Stdout.size()) {
            const std::size_t end = list.Stdout.find('\n', start);
            const std::string line = list.Stdout.substr(start, end - start);
            if (Contains(line, key)) {
                return line;
            }
            // When the last line has no newline, find gives npos, the substr above takes the rest
            // of the output, and start jumps to the end to finish the loop. No match returns "",
            // which then fails each later Contains check.
            start = end == std::string::npos ? list.Stdout.size() : end + 1;
        }
        return {};
    }

    // Members are set up in declaration order, so scratch_ must come first: the three paths below
    // are built from its Path().
    ScratchFolder scratch_;
    std::string app_ = scratch_.Path() + "/app";
    std::string home_ = scratch_.Path() + "/home";
    // The trailing slash matches how stored folders look, and the expected job lines paste source_
    // straight in.
    std::string source_ = scratch_.Path() + "/src/";
};

// One command and what it must leave behind. Every refusal in the tables below expects exit status
// 2 and an empty line, which RunCases takes to mean the file's bytes must stay the same.
struct Case {
    const char* what;
    std::vector<std::string> args;  // "{src}" stands for the source folder
    int exitCode;
    std::string message;  // the first line on stderr; empty: nothing is said
    std::string line;     // the job's line in the file after it; empty: the file is unchanged
    std::vector<std::string> json;  // parts of the job's list --json line
};

// Text with no newline is returned whole, so empty stderr gives "", which matches a Case with no
// message.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The existing job "docs", every two hours from a Monday in 2030.
constexpr const char* kDocsLine =
    "0\tdocs\t0\t0\t{src}\t/backup/\t0\t*.DOC\t2030/1/7 上午 09:00:00\t0\t2\t0\t0\t0\t0\t0\t"
    "上午 12:00:00\t";

// The job's name once the command is done: a new name, else the one it was given by.
std::string NameAfter(const std::vector<std::string>& args) {
    // For add and set, args[1] is the job's name. A trailing --name with no value after it falls
    // back to that name. This is only called for cases that succeed, and all of those have at
    // least two arguments.
    const auto rename = std::find(args.begin(), args.end(), "--name");
    return rename != args.end() && rename + 1 != args.end() ? *(rename + 1) : args[1];
}

// Runs each case on a job file that holds the job "docs" alone.
void RunCases(JobCommandsTest& test, const std::vector<Case>& cases);

// The first five cases succeed and append a second job to the file. The rest are refused. Weekday
// exclusions are stored as a sum: sun adds 2 and sat adds 128, so "sat,sun" is stored as 130, as
// in the first case.
TEST_F(JobCommandsTest, AddStoresEveryFieldAsTheEditorWouldAndRefusesWhatTheEditorRefuses) {
    // Only shortens the option as it is written in the table.
    const std::string next = "--next";
    // Across the lines below, the fields after the date hold the minute, hour, day, week and month
    // steps, in that order. For example, "1h,30m" is stored as 30, 1, 0, 0, 0, "1w" as 0, 0, 0, 1,
    // 0, and "1M" as 0, 0, 0, 0, 1. The field after the mask is 19 when all three comparisons are
    // on and 1 for time alone. A missing source given with --yes is stored with a slash added.
    const std::vector<Case> cases = {
        {"every field",
         {"add", "同步", "--source", "{src}", "--destination", "/backup/<yyyy>/", "--mode", "sync",
          "--no-trash", "--sub-folders", "--filter-set", "文書檔案", "--exclude", "--every", "2h",
          "--skip", "sat,sun", next, "2030-01-07T09:00"},
         0,
         "",
         Line(std::string("1\t同步\t1\t0\t{src}\t/backup/<yyyy>/\t0\t") + kDocumentMasks +
              "\t2030/1/7 上午 09:00:00\t0\t2\t0\t0\t0\t1\t130\t" + kNeverRun + "\t"),
         {"\"mode\":\"sync\"", "\"recycle_deleted\":false", "\"excluded_weekdays\":130",
          "\"next_run\":\"2030-01-07T09:00:00\""}},
        {"a sync moves deletions to the trash unless told otherwise",
         {"add", "s", "--source", "{src}", "--mode", "sync", "--every", "1d", next,
          "2030/1/7 下午 03:00:00"},
         0,
         "",
         Line(std::string(
                  "1\ts\t0\t1\t{src}\t{home}/Backup/\t0\t*.*\t2030/1/7 下午 03:00:00\t0\t0\t1"
                  "\t0\t0\t0\t0\t") +
              kNeverRun + "\t"),
         {"\"recycle_deleted\":true", "\"interval\":{\"minutes\":0,\"hours\":0,\"days\":1"}},
        {"an incremental job compares everything unless told otherwise",
         {"add", "inc", "--source", "{src}", "--mode", "incremental", "--every", "1h,30m", next,
          "2030-01-07 09:00"},
         0,
         "",
         Line(std::string("0\tinc\t0\t0\t{src}\t{home}/Backup/\t19\t*.*\t2030/1/7 上午 09:00:00"
                          "\t30\t1\t0\t0\t0\t0\t0\t") +
              kNeverRun + "\t"),
         {"\"compare_time\":true", "\"compare_size\":true", "\"new_files_only\":true"}},
        {"typed masks are kept as typed",
         {"add", "t", "--source", "{src}", "--mode", "incremental", "--compare", "time", "--filter",
          "*.DOC;*.Txt", "--every", "1M", next, "2030-01-07T09:00"},
         0,
         "",
         Line(std::string("0\tt\t0\t0\t{src}\t{home}/Backup/\t1\t*.DOC;*.Txt\t2030/1/7 上午 "
                          "09:00:00\t0\t0\t0\t0\t1\t0\t0\t") +
              kNeverRun + "\t"),
         {"\"filter\":\"*.DOC;*.Txt\""}},
        {"a missing source is kept when the script says so",
         {"add", "later", "--source", "/nowhere/yet", "--yes", "--every", "1w", next,
          "2030-01-07T09:00"},
         0,
         "",
         Line(std::string("0\tlater\t0\t0\t/nowhere/yet/\t{home}/Backup/\t0\t*.*\t2030/1/7 上午 "
                          "09:00:00\t0\t0\t0\t1\t0\t0\t0\t") +
              kNeverRun + "\t"),
         {"\"source\":\"/nowhere/yet/\""}},
        {"a name of another letter case",
         {"add", "DOCS", "--source", "{src}"},
         2,
         "備份專案名稱重複，請另外指定一個新的備份專案名稱",
         "",
         {}},
        {"no source", {"add", "x"}, 2, "請先輸入一個來源資料夾！", "", {}},
        {"a blank source", {"add", "x", "--source", " "}, 2, "請先輸入一個來源資料夾！", "", {}},
        {"a blank destination",
         {"add", "x", "--source", "{src}", "--destination", " "},
         2,
         "請先輸入一個目標資料夾！",
         "",
         {}},
        {"a blank name", {"add", " ", "--source", "{src}"}, 2, "請先輸入一個專案名稱！", "", {}},
        {"a missing source without --yes",
         {"add", "x", "--source", "/nowhere/yet"},
         2,
         "來源 / 目標資料夾無法偵測到它的存在，請點選確定重新指定。",
         "",
         {}},
        {"a name outside code page 950",
         {"add", "café", "--source", "{src}"},
         2,
         "「專案名稱」不可含有 Big5 (字碼頁 950) 無法儲存的字元「é」。",
         "",
         {}},
        {"a TAB in the masks",
         {"add", "x", "--source", "{src}", "--filter", "*.a\t*.b"},
         2,
         "「檔案類型」不可含有定位字元或換行字元 (TAB、CR、LF)。",
         "",
         {}},
        {"an incremental job without a comparison",
         {"add", "x", "--source", "{src}", "--mode", "incremental", "--compare", "none"},
         2,
         "遞增備份請至少勾選「比對檔案時間與建立日期」或「比對檔案大小」其中一項！",
         "",
         {}},
        {"a schedule without a step",
         {"add", "x", "--source", "{src}", "--every", "0m"},
         2,
         "請選擇一個您所要備份的時間！",
         "",
         {}},
        {"every weekday excluded",
         {"add", "x", "--source", "{src}", "--skip", "1,2,3,4,5,6,7"},
         2,
         "您所指定的星期無法辨識，備份工作將會無法正常進行！",
         "",
         {}},
        {"weekly from an excluded Sunday",
         {"add", "x", "--source", "{src}", "--every", "1w", "--skip", "sun", next,
          "2030-01-06T09:00"},
         2,
         "您的指定的 星期日 時間並無法讓備份工作正常進行！",
         "",
         {}},
        {"a start that is no date",
         {"add", "x", "--source", "{src}", next, "someday"},
         2,
         "非正確的日期格式！",
         "",
         {}},
        {"a schedule whose last run is its first",
         {"add", "x", "--source", "{src}", "--every", "1d", next, "9999-12-30T00:00", "--skip",
          "fri"},
         2,
         "依照這個排程，備份工作將不會再執行，請重新指定開始備份日期與時間！",
         "",
         {}},
        {"newer-only without the time",
         {"add", "x", "--source", "{src}", "--mode", "incremental", "--compare", "new"},
         2,
         "--compare 的 new 須與 time 一起使用",
         "",
         {}},
        {"the trash of a full backup",
         {"add", "x", "--source", "{src}", "--trash"},
         2,
         "--trash 只適用於同步備份（--mode sync）",
         "",
         {}},
        {"a step too large",
         {"add", "x", "--source", "{src}", "--every", "61m"},
         2,
         "--every 的 m 最多為 60",
         "",
         {}},
        {"an unknown filter set",
         {"add", "x", "--source", "{src}", "--filter-set", "沒有"},
         2,
         "找不到檔案類型「沒有」",
         "",
         {}},
        {"an unknown option",
         {"add", "x", "--source", "{src}", "--colour", "red"},
         2,
         "無法辨識的選項：--colour",
         "",
         {}},
    };
    // The 2030 dates are all in the future, so a schedule is never caught up to the time the test
    // runs. "2030-01-06" is a Sunday, which is what the weekly refusal needs.
    RunCases(*this, cases);
}

// Each case starts again from a file holding only "docs". The file is read back, not rebuilt, so
// the comparison for a refusal is with the exact bytes on disk.
void RunCases(JobCommandsTest& test, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test.WriteJobFile(test.Line(kDocsLine));
        const std::string before = test.JobFile();
        // "{src}" is filled in only here, when the command is run. The expected lines fill it in
        // through Line instead.
        const CliResult result = test.Cli(test.WithSource(c.args));
        const std::string after = test.JobFile();
        EXPECT_EQ(result.ExitCode, c.exitCode) << result.Stderr;
        // Only the first stderr line is compared, so usage text or detail after it does not
        // matter.
        EXPECT_EQ(FirstLine(result.Stderr), c.message);
        if (c.line.empty()) {
            EXPECT_EQ(after, before) << "a refused change wrote the job file";
            continue;
        }
        // After an add, the file should hold docs's bytes followed by the new line. After a set,
        // docs is the only job, so the whole file must equal the case's line. Both sides are
        // decoded before they are compared.
        const bool added = c.args[0] == "add";
        // An added job follows the existing one, which stays as it was.
        EXPECT_EQ(DecodeCp950(after), DecodeCp950(added ? before + c.line : c.line));
        const std::string json = test.JsonOf(NameAfter(c.args));
        // A new job comes second, after docs. A changed job keeps its first place.
        EXPECT_TRUE(Contains(json, added ? "\"position\":2" : "\"position\":1")) << json;
        for (const std::string& part : c.json) {
            EXPECT_TRUE(Contains(json, part)) << part << " not in " << json;
        }
    }
}

// Every successful set here stores docs's "*.DOC" as "*.doc", even when the command leaves the
// filter alone. That is why each expected line lowercases it.
TEST_F(JobCommandsTest, SetChangesTheNamedFieldsAsTheEditorWouldAndRefusesWhatItRefuses) {
    // The editor shows typed masks in lower case, so a job it applies stores them so.
    const std::string rest = std::string("\t0\t2\t0\t0\t0\t0\t0\t") + kNeverRun + "\t";
    // Choosing incremental turns on all three comparisons (19). "--skip mon" stores 4, and the new
    // start, 2030-01-08, keeps its 10:30 time. Several refusals also change the destination to one
    // with a date token, so that the check they test is reached. "--keep-weeks 2.5" is refused for
    // its value even though docs's destination has no date token, so values are parsed before the
    // token is checked.
    const std::vector<Case> cases = {
        {"a new name",
         {"set", "docs", "--name", "文件"},
         0,
         "",
         Line("0\t文件\t0\t0\t{src}\t/backup/\t0\t*.doc\t2030/1/7 上午 09:00:00" + rest),
         {"\"name\":\"文件\"", "\"filter\":\"*.doc\""}},
        {"incremental compares everything when chosen",
         {"set", "docs", "--mode", "incremental"},
         0,
         "",
         Line("0\tdocs\t0\t0\t{src}\t/backup/\t19\t*.doc\t2030/1/7 上午 09:00:00" + rest),
         {"\"mode\":\"incremental\""}},
        {"a filter set, its exclusion and the sub-folders",
         {"set", "docs", "--filter-set", "文書檔案", "--exclude", "--sub-folders"},
         0,
         "",
         Line(std::string("0\tdocs\t1\t0\t{src}\t/backup/\t0\t") + kDocumentMasks +
              "\t2030/1/7 上午 09:00:00\t0\t2\t0\t0\t0\t1\t0\t" + kNeverRun + "\t"),
         {"\"exclude_filter\":true", "\"sub_folders\":true"}},
        {"a new step replaces the old one",
         {"set", "docs", "--every", "3d"},
         0,
         "",
         Line(std::string("0\tdocs\t0\t0\t{src}\t/backup/\t0\t*.doc\t2030/1/7 上午 09:00:00\t0"
                          "\t0\t3\t0\t0\t0\t0\t") +
              kNeverRun + "\t"),
         {"\"interval\":{\"minutes\":0,\"hours\":0,\"days\":3"}},
        {"excluded weekdays and a new start",
         {"set", "docs", "--skip", "mon", "--next", "2030-01-08T10:30"},
         0,
         "",
         Line(std::string("0\tdocs\t0\t0\t{src}\t/backup/\t0\t*.doc\t2030/1/8 上午 10:30:00\t0"
                          "\t2\t0\t0\t0\t0\t4\t") +
              kNeverRun + "\t"),
         {"\"excluded_weekdays\":4", "\"next_run\":\"2030-01-08T10:30:00\""}},
        {"an emptied source",
         {"set", "docs", "--source", ""},
         2,
         "請先輸入一個來源資料夾！",
         "",
         {}},
        {"a step of nothing",
         {"set", "docs", "--every", "0h"},
         2,
         "請選擇一個您所要備份的時間！",
         "",
         {}},
        {"a job that does not exist",
         {"set", "nosuch", "--sub-folders"},
         2,
         "找不到備份專案「nosuch」",
         "",
         {}},
        {"nothing to change",
         {"set", "docs"},
         2,
         "用法：quillmere-cli set 專案名稱 選項...",
         "",
         {}},
        {"versions on a destination without a date token",
         {"set", "docs", "--versions", "on"},
         2,
         "保留備份版本與保留規則需要目標資料夾含有日期代碼，例如 <yyyy>-<mm>-<dd>-<hh>-<nn>！",
         "",
         {}},
        {"a keep rule alone needs a date token too",
         {"set", "docs", "--keep-days", "7"},
         2,
         "保留備份版本與保留規則需要目標資料夾含有日期代碼，例如 <yyyy>-<mm>-<dd>-<hh>-<nn>！",
         "",
         {}},
        {"versions of a full backup, which shares nothing",
         {"set", "docs", "--destination", "/b/<yyyy>/", "--versions", "on"},
         2,
         "完整備份每次都複製所有的檔案，無法與前一版共用；保留備份版本請選擇遞增備份或同步備份！",
         "",
         {}},
        {"a count above 9999",
         {"set", "docs", "--destination", "/b/<yyyy>/", "--keep-last", "10000"},
         2,
         "保留規則的數目須為 0 到 9999 的整數！",
         "",
         {}},
        {"a negative count",
         {"set", "docs", "--destination", "/b/<yyyy>/", "--keep-free-gb", "-1"},
         2,
         "保留規則的數目須為 0 到 9999 的整數！",
         "",
         {}},
        {"a count that is no number",
         {"set", "docs", "--keep-weeks", "2.5"},
         2,
         "選項 --keep-weeks 的值無法辨識：2.5",
         "",
         {}},
        {"versions neither on nor off",
         {"set", "docs", "--versions", "yes"},
         2,
         "選項 --versions 的值無法辨識：yes",
         "",
         {}},
    };
    // Same runner as for add: the file is reset to docs before each case.
    RunCases(*this, cases);
}

// Versions and keep rules follow the text's 17 fields: a stable id made once, "1" or "0",
// then the six rules (empty when not set). The id stays through a rename and a change of
// the rules; a job that never used them keeps its 17 fields.
TEST_F(JobCommandsTest, VersionsAndKeepRulesAreStoredAfterTheSeventeenFieldsWithAStableId) {
    // Every field ends with a tab, so 17 tabs in the file mean exactly 17 fields and nothing after
    // them.
    WriteJobFile(Line(kDocsLine));
    // --sub-folders sets the third field, which is why the prefix below starts "1\tdocs\t1".
    ASSERT_EQ(Cli({"set", "docs", "--sub-folders"}).ExitCode, 0);
    const std::string plain = JobFile();
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\t'), 17);

    // Switching to sync sets the first field, and since this command gives no trash option, the
    // fourth field (deletions go to the trash) is also set. The date-token destination is what
    // lets --versions on be accepted.
    const CliResult on = Cli({"set", "docs", "--destination", "/b/<yyyy>-<mm>-<dd>/", "--mode",
                              "sync", "--versions", "on"});
    ASSERT_EQ(on.ExitCode, 0) << on.Stderr;
    std::string line = DecodeCp950(JobFile());
    // Turned on without rules: the suggested ones.
    const std::string prefix = "1\tdocs\t1\t1\t" + source_ + "\t/b/<yyyy>-<mm>-<dd>/\t";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    // Steps past 17 tabs to the first character after the last standard field, where the id
    // starts.
    const std::size_t seventeenth = [&] {
        std::size_t at = 0;
        for (int i = 0; i < 17; ++i) {
            at = line.find('\t', at) + 1;
        }
        return at;
    }();
    // The id is 32 lowercase hexadecimal characters, with no tab of its own before it.
    const std::string id = line.substr(seventeenth, 32);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    // After the id come the versions flag (1), then the six rules: last 10, days 14, weeks 8,
    // months 12, years 0, and free space left empty. Each is followed by a tab, then CRLF. JSON
    // shows the empty rule as null.
    EXPECT_EQ(line.substr(seventeenth + 32), "\t1\t10\t14\t8\t12\t0\t\t\r\n");
    std::string json = JsonOf("docs");
    for (const std::string& part : std::vector<std::string>{
             "\"job_id\":\"" + id + "\"", std::string("\"versions\":true"),
             std::string("\"keep\":{\"last\":10,\"days\":14,\"weeks\":8,\"months\":12,"
                         "\"years\":0,\"free_gb\":null}")}) {
        EXPECT_TRUE(Contains(json, part)) << part << " not in " << json;
    }

    ASSERT_EQ(Cli({"set", "docs", "--name", "文件", "--keep-last", "none", "--keep-free-gb", "5",
                   "--versions", "off"})
                  .ExitCode,
              0);
    // "none" empties the last-count rule, free space becomes 5, and versions goes to 0, while the
    // name and id both change or stay as asked.
    line = DecodeCp950(JobFile());
    // The offset was measured with the name "docs" (4 bytes of UTF-8). "文件" takes 6 bytes of
    // UTF-8, so everything after the name sits 2 bytes later.
    EXPECT_EQ(line.substr(seventeenth + 2), id + "\t0\t\t14\t8\t12\t0\t5\t\r\n")
        << "renamed, the job keeps its id";
    json = JsonOf("文件");
    EXPECT_TRUE(Contains(json, "\"versions\":false,\"keep\":{\"last\":null,\"days\":14")) << json;
    // Turned on again with rules set: they stay.
    ASSERT_EQ(Cli({"set", "文件", "--versions", "on"}).ExitCode, 0);
    // Rules that are already set survive versions being turned back on: the suggested ones replace
    // only rules that are all unset.
    EXPECT_EQ(DecodeCp950(JobFile()).substr(seventeenth + 2), id + "\t1\t\t14\t8\t12\t0\t5\t\r\n");
    // show leaves out the emptied last-count rule and starts the keep rules with days.
    const std::string shown = Cli({"show", "文件"}).Stdout;
    EXPECT_TRUE(Contains(shown,
                         "保留備份版本：是\n保留規則：最近 14 天每天 1 個、最近 8 週每週 1 "
                         "個、最近 12 個月每月 1 個、最近 0 年每年 1 個、剩餘空間少於 5 GB "
                         "時先刪除最舊的版本\n"))
        << shown;
}

// Without --every and --next a new job runs every ten minutes from 01:00 today, caught up
// to now, as a job the editor makes: the other fields are fixed, the time is checked by form.
TEST_F(JobCommandsTest, AddWithoutOptionsMakesTheEditorsNewJob) {
    // The source is given without its trailing slash. The stored field 4 has one, because it is
    // compared with source_.
    const CliResult added = Cli({"add", "文件", "--source", source_.substr(0, source_.size() - 1)});
    ASSERT_EQ(added.ExitCode, 0) << added.Stderr;
    EXPECT_EQ(added.Stdout, "已新增備份專案「文件」\n");
    const std::string text = DecodeCp950(JobFile());
    std::vector<std::string> fields;
    // Only text ending in a tab becomes a field, so the trailing CRLF after the seventeenth field
    // is dropped.
    for (std::size_t start = 0, tab; (tab = text.find('\t', start)) != std::string::npos;
         start = tab + 1) {
        fields.push_back(text.substr(start, tab - start));
    }
    ASSERT_EQ(fields.size(), 17u) << text;
    // The date (fields[8]) depends on when the test runs, so it is copied from the output. "10" is
    // the ten-minute step, and every other field is fixed.
    const std::vector<std::string> expected = {
        "0", "文件", "0", "0", source_, home_ + "/Backup/", "0", "*.*", fields[8], "10", "0",
        "0", "0",    "0", "0", "0",     kNeverRun};
    EXPECT_EQ(fields, expected);
    const std::string json = JsonOf("文件");
    const std::size_t next = json.find("\"next_run\":\"");
    ASSERT_NE(next, std::string::npos) << json;
    // "2026-12-14T10:40:00": on a ten-minute step from 01:00.
    const std::string minuteAndSecond = json.substr(next + 12 + 15, 4);
    EXPECT_EQ(minuteAndSecond, "0:00") << json;
}

// A folder typed relative to where the command is given means that folder, not one in the
// application folder, where runs look for relative paths.
TEST_F(JobCommandsTest, RelativeFoldersAreTakenFromTheCurrentFolder) {
    // The process's current folder is changed just for this call and restored before any ASSERT,
    // because a failing ASSERT returns early and would otherwise leave the folder changed for
    // later tests.
    const fs::path before = fs::current_path();
    fs::current_path(scratch_.Path());
    const CliResult added = Cli({"add", "rel", "--source", "src", "--destination", "out/<yyyy>"});
    fs::current_path(before);
    // "src" resolves to the scratch src folder, which equals source_. The destination keeps its
    // date token and gets a slash.
    ASSERT_EQ(added.ExitCode, 0) << added.Stderr;
    const std::string json = JsonOf("rel");
    EXPECT_TRUE(Contains(json, "\"source\":\"" + source_ + "\"")) << json;
    EXPECT_TRUE(Contains(json, "\"destination\":\"" + scratch_.Path() + "/out/<yyyy>/\"")) << json;
}

// Without --yes, remove exits 2 with a one-line message and leaves the bytes as they were. With
// it, the only job goes and the file reads as empty.
TEST_F(JobCommandsTest, RemoveAsksForYesWhereNobodyCanAnswer) {
    WriteJobFile(Line(kDocsLine));
    const CliResult refused = Cli({"remove", "docs"});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_EQ(refused.Stderr, "要移除備份專案「docs」請加上 --yes\n");
    EXPECT_EQ(JobFile(), Line(kDocsLine));

    const CliResult removed = Cli({"remove", "docs", "--yes"});
    EXPECT_EQ(removed.ExitCode, 0) << removed.Stderr;
    EXPECT_EQ(JobFile(), "");
    EXPECT_EQ(Cli({"list"}).Stdout, "尚未建立備份工作\n");
    // Once docs is gone, a second remove finds no job and exits 2.
    EXPECT_EQ(Cli({"remove", "docs", "--yes"}).ExitCode, 2);
}

// show --json must print exactly the job's list --json line plus a newline. The text form prints
// one label line per field.
TEST_F(JobCommandsTest, ShowPrintsEveryFieldAndTheListsJson) {
    WriteJobFile(Line(kDocsLine));
    const CliResult json = Cli({"show", "docs", "--json"});
    EXPECT_EQ(json.ExitCode, 0);
    EXPECT_EQ(json.Stdout, JsonOf("docs") + "\n");
    const CliResult text = Cli({"show", "docs"});
    EXPECT_EQ(text.ExitCode, 0);
    for (const std::string& line : std::vector<std::string>{
             "專案名稱：docs", "來源資料夾：" + source_, "目標資料夾：/backup/",
             "下次備份時間：2030/1/7 上午 09:00:00", "備份時間間隔：每 2 小時備份一次",
             "檔案類型：*.DOC", "備份方式：完整備份", "比對方式：未指定", "排除檔案類型：否",
             "保留備份版本：否", "保留規則：全部保留"}) {
        EXPECT_TRUE(Contains(text.Stdout, line + "\n")) << line << " not in\n" << text.Stdout;
    }
    const CliResult unknown = Cli({"show", "nosuch"});
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_EQ(unknown.Stderr, "找不到備份專案「nosuch」\n");
}

// The window program owns the job file while it runs: nothing that writes goes ahead, what
// only reads does.
TEST_F(JobCommandsTest, CommandsThatWriteRefuseWhileTheWindowProgramRuns) {
    // The lock is taken on the application folder by the test itself, standing in for the window
    // program. Every writer exits 3 and leaves the file's bytes unchanged.
    WriteJobFile(Line(kDocsLine));
    InstanceLock window;
    ASSERT_TRUE(window.TryAcquire(app_).Acquired());
    const std::vector<std::vector<std::string>> writers = {
        {"add", "x", "--source", source_},
        {"set", "docs", "--sub-folders"},
        {"remove", "docs", "--yes"},
        {"import", app_ + "/Backup.rtm"},
    };
    for (const auto& args : writers) {
        SCOPED_TRACE(args[0]);
        const CliResult result = Cli(args);
        EXPECT_EQ(result.ExitCode, 3) << result.Stderr;
        EXPECT_EQ(JobFile(), Line(kDocsLine));
    }
    // Reading commands ignore the lock: show and export both still exit 0.
    EXPECT_EQ(Cli({"show", "docs"}).ExitCode, 0);
    EXPECT_EQ(Cli({"export", scratch_.Path() + "/jobs.Rtm"}).ExitCode, 0);
}

// Export copies the job file byte for byte. Import checks its input before touching anything, and
// on success replaces the whole job file rather than merging into it.
TEST_F(JobCommandsTest, ImportChecksTheFileAndKeepsThePreviousJobFile) {
    WriteJobFile(Line(kDocsLine));
    const std::string exported = scratch_.Path() + "/jobs.Rtm";
    ASSERT_EQ(Cli({"export", exported}).ExitCode, 0);
    EXPECT_EQ(ReadFileBytes(exported), Line(kDocsLine));
    // An existing file is replaced only when the script says so.
    const CliResult again = Cli({"export", exported});
    EXPECT_EQ(again.ExitCode, 2);
    EXPECT_EQ(again.Stderr, exported + " 已存在；要覆蓋它請加上 --yes\n");
    EXPECT_EQ(Cli({"export", exported, "--yes"}).ExitCode, 0);

    const std::string junk = scratch_.Path() + "/junk.Rtm";
    // A file with no job lines is refused, and the current job file is left exactly as it was.
    WriteFileBytes(junk, "no jobs here\r\n");
    const CliResult refused = Cli({"import", junk});
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_EQ(FirstLine(refused.Stderr),
              "「" + junk +
                  "」裡沒有可以匯入的備份專案，請確認它是匯出的備份設定檔案。原有的"
                  "備份設定沒有變更。");
    EXPECT_EQ(JobFile(), Line(kDocsLine));

    // The job file is changed to hold "other" alone, so that the backup copy can be told apart
    // from the imported file.
    ASSERT_EQ(Cli({"remove", "docs", "--yes"}).ExitCode, 0);
    ASSERT_EQ(Cli({"add", "other", "--source", source_}).ExitCode, 0);
    const std::string beforeImport = JobFile();
    const CliResult imported = Cli({"import", exported});
    EXPECT_EQ(imported.ExitCode, 0) << imported.Stderr;
    EXPECT_EQ(imported.Stdout, "已匯入 1 個備份專案。原有的備份設定已保存為「Backup.rtm.bak」。\n");
    EXPECT_EQ(JobFile(), Line(kDocsLine));
    // The job file from before the import is kept next to it as Backup.rtm.bak.
    EXPECT_EQ(ReadFileBytes(app_ + "/Backup.rtm.bak"), beforeImport);
}

// A job made on the command line runs, and its runs can be listed and read afterwards.
TEST_F(JobCommandsTest, AnAddedJobRunsAndItsRunsAreListedNewestFirst) {
    // An incremental daily job. Its first run copies a.txt under a folder named after the source
    // folder's last part ("src").
    WriteFileBytes(source_ + "a.txt", "one");
    const std::string backup = scratch_.Path() + "/backup/";
    ASSERT_EQ(Cli({"add", "docs", "--source", source_, "--destination", backup, "--mode",
                   "incremental", "--every", "1d", "--next", "2030-01-07T09:00"})
                  .ExitCode,
              0);
    const CliResult first = Cli({"run", "docs"});
    ASSERT_EQ(first.ExitCode, 0) << first.Stdout << first.Stderr;
    EXPECT_EQ(ReadFileBytes(backup + "src/a.txt"), "one");
    const CliResult runs = Cli({"log", "docs", "--runs"});
    EXPECT_EQ(runs.ExitCode, 0) << runs.Stderr;
    // The listing starts with "1. " and has exactly one newline, which means one run.
    EXPECT_TRUE(runs.Stdout.rfind("1. ", 0) == 0 && CountOf(runs.Stdout, "\n") == 1) << runs.Stdout;
    EXPECT_TRUE(Contains(runs.Stdout, "　備份　備份完成　已完成 1　未變更 0　失敗 0\n"))
        << runs.Stdout;
}

// The list of runs names each run's log file; runs of one minute share a file, so the
// fixture gives each run a file of its own.
TEST_F(JobCommandsTest, LogListsTheJobsRunsNewestFirstAndPrintsTheOneAsked) {
    // Only the log list and two log files are written. The rows point at these files by full path.
    const std::string logs = app_ + "/Log/";
    fs::create_directories(logs);
    WriteFileBytes(logs + "older.Txt", *EncodeCp950("較早的備份\r\n"));
    WriteFileBytes(logs + "newer.Txt", *EncodeCp950("還原的紀錄\r\n"));
    // A row holds the job, the status, three quoted counts (so "1,234" keeps its comma), the
    // start, an empty field and the log file.
    const auto row = [](const std::string& job, const std::string& status,
                        const std::string& counts, const std::string& start,
                        const std::string& file) {
        return "\"" + job + "\",\"" + status + "\"," + counts + ",\"" + start + "\",\"\",\"" +
               file + "\"\r\n";
    };
    WriteFileBytes(logs + "SPFlog.log",
                   *EncodeCp950(row("docs", "備份完成", "\"1,234\",\"5\",\"0\"",
                                    "2026/12/1 上午 09:00:00", logs + "older.Txt") +
                                row("other", "備份完成", "\"1\",\"0\",\"0\"",
                                    "2026/12/2 上午 09:00:00", logs + "other.Txt") +
                                row("docs", "還原完成", "\"7\",\"0\",\"2\"",
                                    "2026/12/3 下午 01:00:00", logs + "newer.Txt") +
                                row("docs", "備份完成", "\"0\",\"0\",\"0\"",
                                    "2026/12/4 上午 09:00:00", "/etc/passwd") +
                                // A restore by the command line: no backup start of its
                                // own, the minute of its log file's name instead.
                                row("cli", "還原完成", "\"3\",\"0\",\"0\"", "上午 12:00:00",
                                    logs + "2026年12月05日10時30分.Txt")));
    // Rows of other jobs are skipped, and docs's three rows are numbered newest first by start. A
    // restore status is shown as 還原 and a backup status as 備份.
    const CliResult runs = Cli({"log", "docs", "--runs"});
    EXPECT_EQ(runs.ExitCode, 0) << runs.Stderr;
    EXPECT_EQ(runs.Stdout,
              "1. 2026/12/4 上午 09:00:00　備份　備份完成　已完成 0　未變更 0　失敗 0\n"
              "2. 2026/12/3 下午 01:00:00　還原　還原完成　已完成 7　未變更 0　失敗 2\n"
              "3. 2026/12/1 上午 09:00:00　備份　備份完成　已完成 1,234　未變更 5　失敗 0\n");
    // The cli row has the never-ran time as its start, so its date comes from its log file's name:
    // 10:30 on 2026/12/5.
    EXPECT_EQ(Cli({"log", "cli", "--runs"}).Stdout,
              "1. 2026/12/5 上午 10:30:00　還原　還原完成　已完成 3　未變更 0　失敗 0\n");
    // Run 3 is the oldest docs row. The log's CRLF comes out as a plain newline.
    EXPECT_EQ(Cli({"log", "docs", "--run", "3"}).Stdout, "較早的備份\n");
    EXPECT_EQ(Cli({"log", "docs", "--run", "2"}).Stdout, "還原的紀錄\n");
    // A row of the list, which anyone may edit, opens no file outside the Log folder.
    const CliResult outside = Cli({"log", "docs", "--run", "1"});
    EXPECT_EQ(outside.ExitCode, 1);
    EXPECT_EQ(outside.Stdout, "");
    // docs has three runs, so run 4 is refused with exit 2. So is run 0, and so is an unknown job.
    const CliResult none = Cli({"log", "docs", "--run", "4"});
    EXPECT_EQ(none.ExitCode, 2);
    EXPECT_EQ(none.Stderr, "備份專案「docs」沒有第 4 次執行的紀錄\n");
    EXPECT_EQ(Cli({"log", "docs", "--run", "0"}).ExitCode, 2);
    EXPECT_EQ(Cli({"log", "nosuch", "--runs"}).ExitCode, 2);
}

}  // namespace
}  // namespace tessivar::torture
