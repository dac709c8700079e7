/*
 * Tests the job file, where each job is one tab-separated line of code page 950 text with loose
 * conversion of each field. LoadJobFile fills a JobTable and lists the runs whose time has passed,
 * without moving or writing anything; AskMissedRuns or ApplyMissedRunAnswer then move schedules
 * and report whether a save is due. SaveJobFile trims, drops deleted jobs, and refuses text that
 * would shift fields or that the code page cannot hold. A failed write keeps the old file and
 * reports the error number. Bytes that are not code page 950 survive a load and a save, and the
 * version fields that follow the seventeen come back unchanged, through an export and import too.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "jobs/job_file.h"
#include "jobs/job_file_transfer.h"
#include "platform/cp950.h"
#include "platform/date_text.h"
#include "support/manual_clock.h"
#include "support/scripted_prompt.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

using testing::kAnswerLater;
using testing::kAnswerNow;
using testing::kTimedOut;
using testing::ScriptedPrompt;
using testing::TempFolder;

// Seconds, minutes and hours default to zero; FromCivil's optional is dereferenced, so only valid
// dates are passed.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *DateTime::FromCivil(y, mo, d, h, mi, s);
}

// Every stored field is set to a value other than its default, so a round trip that dropped any
// field would show. The excluded weekdays are the bitmask 2 | 128, which is 130.
JobRecord SampleJob() {
    JobRecord job;
    job.SyncMode = true;
    job.Name = "文件備份";
    job.SubFolders = true;
    job.RecycleDeleted = true;
    job.Source.Path = "/home/user/文件";
    job.Destination.Path = "/mnt/backup/<yyyy>-<mm>-<dd>/";
    job.CompareFlags = kCompareTime | kCompareSize;
    job.Filter = "*.doc;*.txt";
    job.NextRun = At(2030, 3, 5, 15, 7, 9);
    job.IntervalMinutes = 1;
    job.IntervalHours = 2;
    job.IntervalDays = 3;
    job.IntervalWeeks = 4;
    job.IntervalMonths = 5;
    job.ExcludeFilter = true;
    job.ExcludedWeekdays = 2 | 128;
    job.LastRun = At(2006, 3, 4, 9, 0, 1);
    return job;
}

// Compares the fields through their formatted lines, and the two dates directly as DateTime values
// as well.
void ExpectSameStoredFields(const JobRecord& a, const JobRecord& b) {
    EXPECT_EQ(FormatJobLine(a), FormatJobLine(b));
    EXPECT_EQ(a.NextRun, b.NextRun);
    EXPECT_EQ(a.LastRun, b.LastRun);
}

// Dereferences the encoding result, so it is only given text that code page 950 can hold.
std::string CodePage950(std::string_view text) {
    return *EncodeCp950(text);
}

class JobFileTest : public ::testing::Test {
protected:
    std::string JobFileBytes() const { return folder.Read(kJobFileName); }
    void WriteJobFile(std::string_view utf8) const {
        folder.Write(kJobFileName, CodePage950(utf8));
    }
    // Loads into the fixture's table at the fixed clock time, which is what decides which runs
    // were missed.
    JobFileLoadResult Load() { return LoadJobFile(table, folder.Path(), clock); }
    // What the programs do at start-up: load, ask about the missed runs, save when a
    // schedule moved. True when the file was saved.
    bool StartUp(ScriptedPrompt& prompt) {
        // The && skips the save when no answer moved a schedule, so the file is only rewritten
        // when something changed.
        const JobFileLoadResult result = Load();
        return AskMissedRuns(table, result.MissedRuns, prompt) &&
               SaveJobFile(table, folder.Path()).Ok();
    }

    TempFolder folder;
    // A job is missed when its next run is strictly before this moment, 08:35:20.
    ManualClock clock{At(2006, 3, 5, 8, 35, 20)};
    JobTable table;
};

TEST_F(JobFileTest, SavedFileLoadsBackToTheSameJobs) {
    JobRecord second = SampleJob();
    second.Name = "第二個";
    second.SyncMode = false;
    second.LastRun = DateTime();
    table.Jobs = {SampleJob(), second};
    ASSERT_TRUE(SaveJobFile(table, folder.Path()).Ok());

    const std::string bytes = JobFileBytes();
    // Each line ends with a tab before CR LF, so the last field is followed by an empty one.
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\t\r\n");
    // The second job's line starts exactly where the first one ends, plus the CR LF, so there is
    // no header; its leading 0 is SyncMode false.
    EXPECT_EQ(DecodeCp950(bytes).find("\r\n0\t第二個\t"), FormatJobLine(table.Jobs[0]).size());

    JobTable loaded;
    const JobFileLoadResult result = LoadJobFile(loaded, folder.Path(), clock);
    EXPECT_TRUE(result.Loaded);
    EXPECT_TRUE(result.MissedRuns.empty());
    ASSERT_EQ(loaded.Jobs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        ExpectSameStoredFields(loaded.Jobs[i], table.Jobs[i]);
        // TableIndex counts from zero and ListPos from one, both in file order.
        EXPECT_EQ(loaded.Jobs[i].TableIndex, static_cast<int>(i));
        EXPECT_EQ(loaded.Jobs[i].ListPos, static_cast<int>(i) + 1);
    }
}

TEST(JobLine, FieldsConvertAsTheFileFormatSays) {
    // The first six fields: sync mode, name, subfolders, recycle, source and destination. Compare
    // flags and filter follow, then the next run and five interval counts, fourteen fields in all;
    // exclude filter, weekdays and last run make seventeen.
    const std::string head = "0\tname\t1\t0\t/src\t/dst\t";
    const std::string schedule = "\t2006/3/5 上午 09:00:00\t10\t0\t0\t0\t0\t";
    struct Case {
        std::string Line;
        std::function<void(const JobRecord&)> Check;
    };
    const Case cases[] = {
        {head + "0\t*.*" + schedule,  // 14 fields
         [](const JobRecord& j) {
             // A fourteen-field line loads, and its three missing fields take their defaults.
             EXPECT_FALSE(j.ExcludeFilter);
             EXPECT_EQ(j.ExcludedWeekdays, 0);
             EXPECT_TRUE(j.LastRun.IsZero());
             EXPECT_EQ(j.IntervalMinutes, 10);
             EXPECT_EQ(j.NextRun, At(2006, 3, 5, 9));
         }},
        {"1\tsay \"hi\"\t "
         "1\tyes\t/src\t/dst\t2\t\t38718\t\t-3\tx\t2147483648\t7\t1\tabc\tnever\textra\t",
         [](const JobRecord& j) {
             // Double quotes in the name become single quotes. A flag is set only by exactly "1".
             // A number that is empty, not a number, or too large for 32 bits becomes 0. A bare
             // number as a date is a serial day count, and the field after the seventeenth is
             // ignored.
             EXPECT_TRUE(j.SyncMode);
             EXPECT_EQ(j.Name, "say 'hi'");
             EXPECT_FALSE(j.SubFolders);      // " 1" is not "1"
             EXPECT_FALSE(j.RecycleDeleted);  // a word is not "1"
             EXPECT_EQ(j.CompareFlags, 2);
             EXPECT_EQ(j.Filter, "*.*");            // an empty filter takes every file
             EXPECT_EQ(j.NextRun, At(2006, 1, 1));  // the serial day number
             EXPECT_EQ(j.IntervalMinutes, 0);       // empty
             EXPECT_EQ(j.IntervalHours, -3);
             EXPECT_EQ(j.IntervalDays, 0);   // not a number
             EXPECT_EQ(j.IntervalWeeks, 0);  // does not fit 32 bits
             EXPECT_EQ(j.IntervalMonths, 7);
             EXPECT_TRUE(j.ExcludeFilter);
             EXPECT_EQ(j.ExcludedWeekdays, 0);
             EXPECT_TRUE(j.LastRun.IsZero());  // neither a date nor a number
         }},
        {head + "0\t*.*\tgarbage\t 5 \t0\t0\t0\t0\t0\t130\t2006/3/4",
         [](const JobRecord& j) {
             // An unreadable next run gives a zero date, a number padded with spaces is still
             // read, and a last run may be a date with no time.
             EXPECT_TRUE(j.NextRun.IsZero());
             EXPECT_EQ(j.IntervalMinutes, 5);
             EXPECT_EQ(j.ExcludedWeekdays, 130);
             EXPECT_EQ(j.LastRun, At(2006, 3, 4));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        const std::optional<JobRecord> job = ParseJobLine(c.Line);
        ASSERT_TRUE(job);
        c.Check(*job);
    }
    // Empty lines and lines that start with '#' or ';' are skipped, and so is a line of thirteen
    // fields, one fewer than the fourteen needed.
    for (const char* skipped : {"", "#0\tx\t1\t0\t/s\t/d\t0\t*.*\t0\t0\t0\t0\t0\t0\t",
                                ";0\tx\t1\t0\t/s\t/d\t0\t*.*\t0\t0\t0\t0\t0\t0\t",
                                "0\tx\t1\t0\t/s\t/d\t0\t*.*\t0\t0\t0\t0\t0"}) {
        EXPECT_FALSE(ParseJobLine(skipped)) << skipped;
    }
}

// A skipped line takes no index: the one job that loads is at TableIndex 0 and ListPos 1, whatever
// lines come before it.
TEST_F(JobFileTest, SkippedLinesTakeNoPlaceInTheTable) {
    WriteJobFile(
        "# comment\r\n; another\r\n0\tshort\t1\r\n\r\n"
        "0\tonly\t1\t0\t/s\t/d\t0\t*.*\t2030/1/1\t10\t0\t0\t0\t0\t\r\n");
    EXPECT_TRUE(Load().Loaded);
    ASSERT_EQ(table.Jobs.size(), 1u);
    EXPECT_EQ(table.Jobs[0].Name, "only");
    EXPECT_EQ(table.Jobs[0].TableIndex, 0);
    EXPECT_EQ(table.Jobs[0].ListPos, 1);
}

// A bare LF ends a line as well, and a last line with no line ending still loads.
TEST_F(JobFileTest, LinesEndingInLfAloneLoadToo) {
    WriteJobFile(
        "0\ta\t1\t0\t/s\t/d\t0\t*.*\t2030/1/1\t10\t0\t0\t0\t0\t\n"
        "0\tb\t1\t0\t/s\t/d\t0\t*.*\t2030/1/1\t10\t0\t0\t0\t0\t");
    Load();
    ASSERT_EQ(table.Jobs.size(), 2u);
    EXPECT_EQ(table.Jobs[1].Name, "b");
}

// A fourteen-field job line with the given next run, stepping the given number of minutes, that
// the fixture's clock may find missed.
std::string MissedJobLine(const std::string& name, const char* nextRun, int minutes = 10) {
    return "0\t" + name + "\t1\t0\t/s\t/d\t0\t*.*\t" + nextRun + "\t" + std::to_string(minutes) +
           "\t0\t0\t0\t0\t\r\n";
}

// A sample job stepping ten minutes only, with no excluded weekdays, so its caught-up time is easy
// to work out.
JobRecord EveryTenMinutes(std::string name, DateTime nextRun) {
    JobRecord job = SampleJob();
    job.Name = std::move(name);
    job.NextRun = nextRun;
    job.IntervalMinutes = 10;
    job.IntervalHours = job.IntervalDays = job.IntervalWeeks = job.IntervalMonths = 0;
    job.ExcludedWeekdays = 0;
    return job;
}

// The file that SaveJobFile would write for these jobs: each formatted line followed by CR LF,
// with the whole text encoded.
std::string FileOf(const std::vector<JobRecord>& jobs) {
    std::string text;
    for (const JobRecord& job : jobs) {
        text += FormatJobLine(job) + "\r\n";
    }
    return CodePage950(text);
}

// The caught-up time is the first ten-minute step after 08:35:20. From 08:00 that is 08:40. From
// 23:05 the evening before, the steps land on :05 and :15 minutes past, so 08:35 is still before
// the clock and 08:45 is next. The "future" job at 09:00 is not missed and has no entry.
TEST_F(JobFileTest, TheLoaderListsMissedRunsInFileOrderAndAnswersApplyToTheirJobAlone) {
    std::vector<JobRecord> jobs = {
        EveryTenMinutes("first", At(2006, 3, 5, 8)),
        EveryTenMinutes("future", At(2006, 3, 5, 9)),
        EveryTenMinutes("second", At(2006, 3, 4, 23, 5)),
        EveryTenMinutes("third", At(2006, 3, 5, 8, 30)),
    };
    const std::string original = FileOf(jobs);
    folder.Write(kJobFileName, original);

    const JobFileLoadResult result = Load();
    ASSERT_EQ(result.MissedRuns.size(), 3u);
    const struct {
        std::size_t JobIndex;
        const char* Message;
        DateTime CaughtUp;
    } expected[] = {
        {0, "Tessivar發現到【first】在【2006/3/5 上午 08:00:00】時間內並未做備份，您要：",
         At(2006, 3, 5, 8, 40)},
        {2, "Tessivar發現到【second】在【2006/3/4 下午 11:05:00】時間內並未做備份，您要：",
         At(2006, 3, 5, 8, 45)},
        {3, "Tessivar發現到【third】在【2006/3/5 上午 08:30:00】時間內並未做備份，您要：",
         At(2006, 3, 5, 8, 40)},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const MissedRun& missed = result.MissedRuns[i];
        EXPECT_EQ(missed.JobIndex, expected[i].JobIndex);
        EXPECT_EQ(missed.Question.Message, expected[i].Message);
        EXPECT_EQ(missed.Question.DefActionDesc, "立刻備份");
        EXPECT_FALSE(missed.Question.DefLater);
        EXPECT_EQ(missed.CaughtUp, expected[i].CaughtUp);
    }
    // Loading alone moves nothing and writes nothing.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(table.Jobs[i].NextRun, jobs[i].NextRun) << i;
    }
    EXPECT_EQ(JobFileBytes(), original);

    // ApplyMissedRunAnswer returns true only when it moved a schedule. "Now" and a timeout keep
    // the past time, while "later" sets the caught-up time. MissedRuns[1] belongs to job 2, which
    // is why jobs[2] is the one updated below.
    EXPECT_FALSE(ApplyMissedRunAnswer(table, result.MissedRuns[0], kAnswerNow));
    EXPECT_FALSE(ApplyMissedRunAnswer(table, result.MissedRuns[2], kTimedOut));
    EXPECT_TRUE(ApplyMissedRunAnswer(table, result.MissedRuns[1], kAnswerLater));
    jobs[2].NextRun = At(2006, 3, 5, 8, 45);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(table.Jobs[i].NextRun, jobs[i].NextRun) << i;
    }
    // The saved file must be exactly the one built from the expected jobs, so the only thing that
    // changed is that one next run.
    ASSERT_TRUE(SaveJobFile(table, folder.Path()).Ok());
    EXPECT_EQ(JobFileBytes(), FileOf(jobs));
}

// Only the missed job is asked about; the one due at 09:00 is not.
TEST_F(JobFileTest, MissedRunAnsweredLaterMovesTheScheduleAndRewritesTheFile) {
    WriteJobFile(MissedJobLine("晚一點", "2006/3/5 上午 08:00:00") +
                 MissedJobLine("future", "2006/3/5 上午 09:00:00"));
    ScriptedPrompt prompt({kAnswerLater});
    const bool saved = StartUp(prompt);

    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].Message,
              "Tessivar發現到【晚一點】在【2006/3/5 上午 08:00:00】時間內並未做備份，您要：");
    EXPECT_EQ(prompt.asked[0].DefActionDesc, "立刻備份");
    EXPECT_FALSE(prompt.asked[0].DefLater);
    EXPECT_EQ(table.Jobs[0].NextRun, At(2006, 3, 5, 8, 40));
    EXPECT_TRUE(saved);
    // The moved time is written back in the file's own date format.
    EXPECT_NE(DecodeCp950(JobFileBytes()).find("2006/3/5 上午 08:40:00"), std::string::npos);
}

// "Now" leaves the time in the past and moves nothing, so StartUp does not save and the bytes stay
// as they were.
TEST_F(JobFileTest, MissedRunAnsweredNowKeepsThePastTimeAndTheFile) {
    const std::string original = MissedJobLine("now", "2006/3/5 上午 08:00:00");
    WriteJobFile(original);
    ScriptedPrompt prompt({kAnswerNow});
    EXPECT_FALSE(StartUp(prompt));
    EXPECT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(table.Jobs[0].NextRun, At(2006, 3, 5, 8));
    EXPECT_EQ(JobFileBytes(), CodePage950(original));
}

// After the first prompt times out, no other missed job is asked about in that load, even though
// two more answers are scripted. Every time stays as it was, and the file is not saved.
TEST_F(JobFileTest, APromptThatTimedOutIsNotShownAgainInTheSameLoad) {
    const std::string original = MissedJobLine("a", "2006/3/5 上午 08:00:00") +
                                 MissedJobLine("b", "2006/3/4 上午 08:00:00") +
                                 MissedJobLine("c", "0");
    WriteJobFile(original);
    ScriptedPrompt prompt({kTimedOut, kAnswerLater, kAnswerLater});
    EXPECT_FALSE(StartUp(prompt));
    EXPECT_EQ(prompt.asked.size(), 1u);
    ASSERT_EQ(table.Jobs.size(), 3u);
    EXPECT_EQ(table.Jobs[0].NextRun, At(2006, 3, 5, 8));
    EXPECT_EQ(table.Jobs[1].NextRun, At(2006, 3, 4, 8));
    EXPECT_TRUE(table.Jobs[2].NextRun.IsZero());
    EXPECT_EQ(JobFileBytes(), CodePage950(original));
}

TEST_F(JobFileTest, EachMissedJobGetsItsOwnAnswer) {
    WriteJobFile(MissedJobLine("later", "2006/3/5 上午 08:00:00") +
                 MissedJobLine("now", "2006/3/5 上午 08:00:00") +
                 MissedJobLine("due now", "2006/3/5 上午 08:35:20"));  // equal to now: not missed
    ScriptedPrompt prompt({kAnswerLater, kAnswerNow});
    StartUp(prompt);
    EXPECT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(table.Jobs[0].NextRun, At(2006, 3, 5, 8, 40));
    EXPECT_EQ(table.Jobs[1].NextRun, At(2006, 3, 5, 8));
    EXPECT_EQ(table.Jobs[2].NextRun, At(2006, 3, 5, 8, 35, 20));
}

// A job with a zero step is asked about but cannot move, so it keeps its time. A zero next run
// with a one-minute step counts as missed and catches up to 08:36, the first whole minute after
// 08:35:20. StartUp saves because the second job moved.
TEST_F(JobFileTest, AMissedJobWithoutANextRunIsAskedAboutButKeepsItsTime) {
    WriteJobFile(MissedJobLine("no step", "2006/3/1", 0) + MissedJobLine("far back", "0", 1));
    ScriptedPrompt prompt({kAnswerLater, kAnswerLater});
    EXPECT_TRUE(StartUp(prompt));
    EXPECT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(table.Jobs[0].NextRun, At(2006, 3, 1));
    EXPECT_EQ(table.Jobs[1].NextRun, At(2006, 3, 5, 8, 36));
}

// A job line as SaveJobFile writes it, with the bytes of the name and the source path
// given as they are.
std::string JobLineBytes(std::string_view name, std::string_view source, const char* nextRun) {
    // Seventeen fields with a trailing tab. The name and source are spliced in as raw bytes; every
    // other field is encoded text.
    return "0\t" + std::string(name) + "\t1\t0\t" + std::string(source) + "\t/mnt/dst/\t0\t*.*\t" +
           CodePage950(nextRun) + "\t10\t0\t0\t0\t0\t0\t0\t" +
           CodePage950("2006/3/4 上午 09:00:01") + "\t\r\n";
}

TEST_F(JobFileTest, BytesThatAreNotCodePage950SurviveALoadAndASave) {
    // Written in a UTF-8 editor: "備份" as UTF-8, and a stray byte that is no text at all.
    const std::string utf8 = "\xE5\x82\x99\xE4\xBB\xBD";
    const std::string name = utf8 + "\xFF";
    const std::string source = "/home/" + utf8 + "/\xFF\xA4";
    // A second job in plain code page 950 text, which must come through the save byte for byte.
    const std::string untouched =
        JobLineBytes(CodePage950("文件"), CodePage950("/home/文件"), "2006/3/5 上午 09:00:00");
    folder.Write(kJobFileName, JobLineBytes(name, source, "2006/3/5 上午 08:00:00") + untouched);

    ScriptedPrompt prompt({kAnswerLater});
    EXPECT_TRUE(StartUp(prompt));
    EXPECT_EQ(prompt.asked.size(), 1u);
    // Only the next-run field of the first line changes; its odd bytes and the whole second line
    // are written back as they were read.
    EXPECT_EQ(JobFileBytes(), JobLineBytes(name, source, "2006/3/5 上午 08:40:00") + untouched);

    // Loaded again, the job keeps its bytes and nothing asks to be saved.
    JobTable reloaded;
    LoadJobFile(reloaded, folder.Path(), clock);
    ASSERT_EQ(reloaded.Jobs.size(), 2u);
    // Reloading gives back the same bytes in the name and path that the table held.
    EXPECT_EQ(reloaded.Jobs[0].Name, table.Jobs[0].Name);
    EXPECT_EQ(reloaded.Jobs[0].Source.Path, table.Jobs[0].Source.Path);
    EXPECT_EQ(reloaded.Jobs[0].NextRun, At(2006, 3, 5, 8, 40));
}

// Lowers the largest file this process may write for as long as it lives, with SIGXFSZ
// ignored, so that a write past the limit fails with EFBIG. This stops writes as root too.
class FileSizeLimit {
public:
    // Only the soft limit is lowered, so the destructor can raise it back to the saved value
    // without privilege.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    // Holds whatever handler was there before, for the destructor to put back.
    sighandler_t oldHandler_ = SIG_DFL;
};

// Sorted so that a before-and-after comparison does not depend on the order in which the directory
// lists its entries.
std::vector<std::string> FolderNames(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(JobFileTest, AFailedSaveSaysWhyAndKeepsTheOldFile) {
    const std::string old = JobLineBytes("old", "/old", "2006/3/5 上午 09:00:00");
    struct Case {
        const char* Name;
        std::string AppFolder;
        int Error;
        const char* ErrorText;
        bool LimitFileSize = false;
    };
    // A folder below a regular file.
    folder.Write("plain", "x");
    // A job file whose name is taken by a folder, so that the rename over it fails.
    const std::string taken = folder.File("taken");
    // The job file's own path is a directory, so the rename over it fails with EISDIR.
    std::filesystem::create_directories(taken + "/" + kJobFileName);
    // A job file that is larger than the file size limit set below.
    const std::string full = folder.File("full");
    std::filesystem::create_directory(full);
    const std::string fullFile = full + "/" + kJobFileName;
    { std::ofstream(fullFile, std::ios::binary) << old; }
    const Case cases[] = {
        {"app folder below a file", folder.File("plain") + "/app", ENOTDIR, "Not a directory"},
        {"job file name taken by a folder", taken, EISDIR, "Is a directory"},
        {"file size limit", full, EFBIG, "File too large", true},
    };
    table.Jobs = {SampleJob(), SampleJob()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> before = std::filesystem::is_directory(c.AppFolder)
                                                    ? FolderNames(c.AppFolder)
                                                    : std::vector<std::string>();
        JobFileSaveResult result;
        {
            // Kept in its own scope, so the limit is lifted before the checks and file reads that
            // follow.
            std::optional<FileSizeLimit> limit;
            if (c.LimitFileSize) {
                // The limit is the old file's size. Two sample jobs write more than that one short
                // line, so the write fails with EFBIG.
                limit.emplace(old.size());
            }
            result = SaveJobFile(table, c.AppFolder);
        }
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.Status, JobFileSaveStatus::WriteFailed);
        EXPECT_EQ(result.ErrorCode, c.Error);
        // The message is a fixed lead-in, a blank line, then the error number and its system text
        // in parentheses.
        EXPECT_EQ(result.Message, "無法儲存設定，錯誤的原因如下：\r\n\r\n" +
                                      std::to_string(c.Error) + " ( " + c.ErrorText + " )");
        if (std::filesystem::is_directory(c.AppFolder)) {
            EXPECT_EQ(FolderNames(c.AppFolder), before);  // no temporary file left behind
        }
    }
    // The file, folder and old job file the three cases aimed at are all left as they were.
    EXPECT_EQ(folder.Read("plain"), "x");
    EXPECT_TRUE(std::filesystem::is_directory(taken + "/" + kJobFileName));
    EXPECT_EQ(folder.Read("full/Backup.rtm"), old);
}

// A missing or empty file is no error: nothing loads, there is no message, and the load does not
// create the file.
TEST_F(JobFileTest, MissingOrEmptyFileGivesNoJobsAndNoMessage) {
    JobFileLoadResult result = Load();
    EXPECT_FALSE(result.Loaded);
    EXPECT_TRUE(result.ErrorMessage.empty());
    EXPECT_FALSE(folder.Exists(kJobFileName));

    folder.Write(kJobFileName, "");
    result = Load();
    EXPECT_FALSE(result.Loaded);
    EXPECT_TRUE(result.ErrorMessage.empty());
}

// The job file's name is taken by a directory, so reading fails with EISDIR. The table is emptied,
// even though it held a job before.
TEST_F(JobFileTest, AFileThatCannotBeReadGivesTheErrorMessage) {
    ASSERT_EQ(::mkdir(folder.File(kJobFileName).c_str(), 0700), 0);
    table.Jobs.push_back(SampleJob());
    const JobFileLoadResult result = Load();
    EXPECT_FALSE(result.Loaded);
    EXPECT_TRUE(table.Jobs.empty());
    EXPECT_EQ(result.ErrorCode, EISDIR);
    EXPECT_EQ(result.ErrorMessage, "無法載入設定，錯誤的原因如下：\r\n\r\n" +
                                       std::to_string(EISDIR) + " ( Is a directory )");
}

// The trimming is done in the table itself, not only in the file, and a deleted job writes no
// line.
TEST_F(JobFileTest, SaveTrimsSkipsDeletedAndRefusesTextOutsideCodePage950) {
    JobRecord kept = SampleJob();
    kept.Name = "  padded  ";
    kept.Source.Path = " /src ";
    kept.Destination.Path = "/dst  ";
    JobRecord removed = SampleJob();
    removed.Deleted = true;
    table.Jobs = {kept, removed};
    ASSERT_TRUE(SaveJobFile(table, folder.Path()).Ok());
    EXPECT_EQ(table.Jobs[0].Name, "padded");
    EXPECT_EQ(table.Jobs[0].Source.Path, "/src");
    EXPECT_EQ(table.Jobs[0].Destination.Path, "/dst");
    EXPECT_EQ(DecodeCp950(JobFileBytes()), FormatJobLine(table.Jobs[0]) + "\r\n");

    // A refused save must not touch the file written before it.
    const std::string before = JobFileBytes();
    table.Jobs[0].Name = "简体";
    const JobFileSaveResult refused = SaveJobFile(table, folder.Path());
    EXPECT_EQ(refused.Status, JobFileSaveStatus::TextRefused);
    EXPECT_EQ(refused.Message,
              "無法儲存設定，錯誤的原因如下：\r\n\r\n"
              "備份專案【简体】的「專案名稱」含有 Big5 (字碼頁 950) 無法儲存的字元「简」。");
    EXPECT_EQ(JobFileBytes(), before);

    // An empty table writes an empty file; the file is not removed.
    table.Jobs.clear();
    ASSERT_TRUE(SaveJobFile(table, folder.Path()).Ok());
    EXPECT_EQ(JobFileBytes(), "");
}

// Each of the four text fields is tried with a tab, CR, LF, or a character outside code page 950.
// Each time the save is refused with the job's name and the field's caption, and the file stays as
// it was.
TEST_F(JobFileTest, SaveRefusesATextThatWouldShiftTheFieldsOrHasNoPlaceInCodePage950) {
    const struct {
        const char* Caption;
        std::string& (*Of)(JobRecord&);
    } fields[] = {
        {"專案名稱", [](JobRecord& job) -> std::string& { return job.Name; }},
        {"來源資料夾", [](JobRecord& job) -> std::string& { return job.Source.Path; }},
        {"目標資料夾", [](JobRecord& job) -> std::string& { return job.Destination.Path; }},
        {"檔案類型", [](JobRecord& job) -> std::string& { return job.Filter; }},
    };
    const struct {
        const char* Text;
        const char* Shown;  // as the message shows it when it is the name
        const char* Reason;
    } texts[] = {
        {"a\tb", "a\\x{09}b", "含有定位字元或換行字元 (TAB、CR、LF)。"},
        {"a\rb", "a\\x{0D}b", "含有定位字元或換行字元 (TAB、CR、LF)。"},
        {"a\nb", "a\\x{0A}b", "含有定位字元或換行字元 (TAB、CR、LF)。"},
        {"a简b", "a简b", "含有 Big5 (字碼頁 950) 無法儲存的字元「简」。"},
    };
    table.Jobs = {SampleJob()};
    ASSERT_TRUE(SaveJobFile(table, folder.Path()).Ok());
    const std::string before = JobFileBytes();

    for (const auto& field : fields) {
        for (const auto& text : texts) {
            SCOPED_TRACE(std::string(field.Caption) + " " + text.Shown);
            // A removed job is never written, so what it holds does not matter.
            JobRecord removed = SampleJob();
            removed.Deleted = true;
            field.Of(removed) = text.Text;
            JobRecord refused = SampleJob();
            refused.Name = "第二個";
            field.Of(refused) = text.Text;
            // The deleted job comes first and holds the same bad text. The refusal must name the
            // third job, which shows that deleted jobs are not checked.
            table.Jobs = {removed, SampleJob(), refused};

            const JobFileSaveResult result = SaveJobFile(table, folder.Path());
            EXPECT_EQ(result.Status, JobFileSaveStatus::TextRefused);
            // When the bad field is the name itself, the message shows it with the control
            // character written as an escape.
            const std::string name = field.Of(refused) == refused.Name ? text.Shown : "第二個";
            EXPECT_EQ(result.Message,
                      std::string("無法儲存設定，錯誤的原因如下：\r\n\r\n備份專案【") + name +
                          "】的「" + field.Caption + "」" + text.Reason);
            EXPECT_EQ(JobFileBytes(), before);
        }
    }
}

TEST_F(JobFileTest, ALineWhoseFieldHoldsACrIsRefusedAndTheOthersLoad) {
    const std::string tail = "\t1\t0\t/s\t/d\t0\t*.*\t2030/1/1\t10\t0\t0\t0\t0\t0\t0\t0\t";
    WriteJobFile("0\ta" + tail + "\r\n" +     // 1
                 "0\tb\rc" + tail + "\r\n" +  // 2: CR in the name
                 "0\td\t1\t0\t/s\r\t/d\t0\t*.*\t2030/1/1\t10\t0\t0\t0\t0\t\n" +  // 3: in a path
                 "# comment \r with a CR\r\n" +                         // 4: skipped anyway
                 "0\te" + tail + "ignored\rfield\t\r\n" +               // 5: past field 16
                 "0\tf" + tail.substr(0, tail.size() - 2) + "\r\r\n");  // 6: CR in field 16
    const JobFileLoadResult result = Load();
    EXPECT_TRUE(result.Loaded);
    EXPECT_TRUE(result.ErrorMessage.empty());
    ASSERT_EQ(table.Jobs.size(), 2u);
    EXPECT_EQ(table.Jobs[0].Name, "a");
    EXPECT_EQ(table.Jobs[1].Name, "e");
    EXPECT_EQ(table.Jobs[1].TableIndex, 1);
    // Line numbers count every line of the file from one, skipped ones included.
    EXPECT_EQ(result.RefusedLines, (std::vector<std::size_t>{2, 3, 6}));
    // One sentence per refused line, joined by CR LF, with the CR in a name written as an escape.
    EXPECT_EQ(result.RefusedMessage,
              "備份設定檔第 2 行 (備份專案【b\\x{0D}c】) 的欄位含有換行字元 (CR)，"
              "這一行沒有載入，下次儲存設定時將不再保留。\r\n"
              "備份設定檔第 3 行 (備份專案【d】) 的欄位含有換行字元 (CR)，"
              "這一行沒有載入，下次儲存設定時將不再保留。\r\n"
              "備份設定檔第 6 行 (備份專案【f】) 的欄位含有換行字元 (CR)，"
              "這一行沒有載入，下次儲存設定時將不再保留。");
    // ParseJobLine refuses such a line by itself, not only the file loader.
    EXPECT_FALSE(ParseJobLine("0\tb\rc" + tail));
}

}  // namespace
}  // namespace tessivar

namespace tessivar {
namespace {

// The fields after the text's 17: a line loads to these settings and is saved back byte for
// byte, and a job that uses none of them keeps the 17 fields alone.
TEST(JobLine, VersionFieldsFollowTheSeventeenAndSurviveALoadAndASave) {
    // Seventeen fields, the last run being a time with no date. The version fields follow this
    // line.
    const std::string head =
        "0\t文件\t1\t0\t/home/u/文件/\t/b/<yyyy>/\t3\t*.*\t2030/1/7 上午 09:00:00\t0\t2\t0\t0\t0"
        "\t0\t0\t上午 12:00:00\t";
    struct Case {
        const char* what;
        std::string tail;       // after the 17 fields, as read
        std::string savedTail;  // as written back
        std::string id;
        bool versions;
        KeepRules keep;
    };
    // A 32-character hex id, the first of the fields after the seventeen. After it come the
    // versions flag and six keep counts.
    const std::string id = "0123456789abcdef0123456789abcdef";
    // A count outside 0 to 9999, or one that is not a number, is left unset, while " 3 " is read
    // as 3. A line cut short after the id is written back with all six counts, empty. Fields past
    // the last count are dropped on save.
    const std::vector<Case> cases = {
        {"none of them", "", "", "", false, {}},
        {"versions with every rule",
         id + "\t1\t10\t14\t8\t12\t0\t5\t",
         id + "\t1\t10\t14\t8\t12\t0\t5\t",
         id,
         true,
         {10, 14, 8, 12, 0, 5}},
        {"keep rules without versions, some not set",
         id + "\t0\t\t7\t\t\t2\t\t",
         id + "\t0\t\t7\t\t\t2\t\t",
         id,
         false,
         {std::nullopt, 7, std::nullopt, std::nullopt, 2, std::nullopt}},
        {"counts that are no whole number 0 to 9999 are not set",
         id + "\t1\t-1\t10000\tabc\t 3 \t\t\t",
         id + "\t1\t\t\t\t3\t\t\t",
         id,
         true,
         {std::nullopt, std::nullopt, std::nullopt, 3, std::nullopt, std::nullopt}},
        {"a line cut short after the id, and fields no reader knows",
         id + "\t1\t",
         id + "\t1\t\t\t\t\t\t\t",
         id,
         true,
         {}},
        {"an id alone (rules cleared) keeps its place",
         id + "\t0\t\t\t\t\t\t\tlater\tfields\t",
         id + "\t0\t\t\t\t\t\t\t",
         id,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<JobRecord> job = ParseJobLine(head + c.tail);
        ASSERT_TRUE(job);
        EXPECT_EQ(job->StableId, c.id);
        EXPECT_EQ(job->Versions, c.versions);
        EXPECT_EQ(job->Keep, c.keep);
        // A job that uses none of these fields is written back with the seventeen fields alone.
        EXPECT_EQ(FormatJobLine(*job), head + c.savedTail);
    }
}

// An export is the job file's format and an import takes its lines as they are: the
// versions and keep rules come back with the job.
TEST_F(JobFileTest, ExportAndImportCarryVersionsAndKeepRules) {
    // One job uses versions and keep rules, and the other uses neither. Both must come through the
    // export, the import and a reload unchanged.
    JobRecord versioned = SampleJob();
    versioned.StableId = "00112233445566778899aabbccddeeff";
    versioned.Versions = true;
    versioned.Keep = KeepRules{3, std::nullopt, 2, std::nullopt, std::nullopt, 9};
    JobRecord plain = SampleJob();
    plain.Name = "plain";
    table.Jobs = {versioned, plain};
    const std::string exported = folder.Path() + "/export.Rtm";
    ASSERT_TRUE(SaveJobsToFile(table, exported).Ok());

    TempFolder other;
    // The import goes into a different folder, and the job file there is what is loaded and
    // checked.
    ASSERT_EQ(ImportJobFile(other.Path(), exported, clock).Status, ImportStatus::Done);
    JobTable imported;
    ASSERT_TRUE(LoadJobFile(imported, other.Path(), clock).Loaded);
    ASSERT_EQ(imported.Jobs.size(), 2u);
    EXPECT_EQ(imported.Jobs[0].StableId, versioned.StableId);
    EXPECT_TRUE(imported.Jobs[0].Versions);
    EXPECT_EQ(imported.Jobs[0].Keep, versioned.Keep);
    EXPECT_FALSE(imported.Jobs[1].UsesVersionFields());
    // The imported file holds the exported lines as they are, with no header and CR LF after each.
    EXPECT_EQ(DecodeCp950(other.Read(kJobFileName)),
              FormatJobLine(versioned) + "\r\n" + FormatJobLine(plain) + "\r\n");
}

}  // namespace
}  // namespace tessivar
