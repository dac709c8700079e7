// quillmere-cli backups NAME [--json] through the real program: a job's versions newest
// first, what each holds and what removing it alone would free, beside folders made by hand.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/version_record.h"
#include "platform/instance_lock.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;

// Parent folders are created first, so a version's nested paths can be written in one call.
void Write(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A trailing newline yields no empty last line. For example, "a\nb\n" gives "a" and "b", and text
// with no newline gives one line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// This is the local date in the same form as the <yyyy>-<mm>-<dd> folder a run made today uses.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

class BackupsCommandTest : public ::testing::Test {
public:
    void SetUp() override {
        InstallCli(app_);
        Write(source_ + "a.txt", "alpha");
        Write(source_ + "b.txt", "bravo!");
        ASSERT_EQ(Cli({"add", "文件", "--source", source_, "--destination",
                       out_ + "<yyyy>-<mm>-<dd>/", "--mode", "incremental", "--versions", "on"})
                      .ExitCode,
                  0);
        const std::string list = Cli({"list", "--json"}).Stdout;
        // The added 10 skips the "job_id":" key and its quote. The next 32 characters are the
        // job's id.
        const std::size_t at = list.find("\"job_id\":\"") + 10;
        id_ = list.substr(at, 32);
    }

    CliResult Cli(const std::vector<std::string>& args) const { return RunCli(app_, args); }

    // Each backup folder holds the source under the name src.
    std::string Version(const std::string& day) const { return out_ + day + "/src"; }

    ScratchFolder scratch_;
    // These members are initialized in declaration order, so scratch_ exists before its Path() is
    // read.
    std::string app_ = scratch_.Path() + "/app";
    std::string source_ = scratch_.Path() + "/src/";
    std::string out_ = scratch_.Path() + "/out/";
    std::string id_;
};

TEST_F(BackupsCommandTest, ListsTheJobsVersionsNewestFirstWithWhatRemovingEachWouldFree) {
    // A complete version of the job, an older folder without a record, another job's
    // version and a version a run left unfinished.
    Write(Version("2026-03-01") + "/a.txt", "alpha");
    Write(Version("2026-03-01") + "/b.txt", "old b");
    // The hard link gives the 1 March b.txt a second name outside the version, so removing that
    // version would free none of its bytes.
    fs::create_hard_link(Version("2026-03-01") + "/b.txt", scratch_.Path() + "/elsewhere");
    VersionRecord record;
    record.JobId = id_;
    record.Status = VersionStatus::Complete;
    record.Started = "2026-03-01T09:00:00+08:00";
    // 10 is the five bytes of alpha plus the five of old b.
    record.BytesCopied = 10;
    ASSERT_EQ(WriteVersionRecord(Version("2026-03-01"), record), 0);
    Write(Version("2026-02-28") + "/x", "unrecorded");
    Write(Version("2026-03-02") + "/other", "another job's");
    VersionRecord other = record;
    other.JobId = "another";
    ASSERT_EQ(WriteVersionRecord(Version("2026-03-02"), other), 0);
    // The unfinished version's files sit under its building path, next to a record marked
    // Building.
    Write(VersionBuildingPath(Version("2026-03-03")) + "/half", "half");
    VersionRecord building = record;
    building.Status = VersionStatus::Building;
    ASSERT_EQ(WriteVersionRecord(Version("2026-03-03"), building), 0);
    const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Backdating a.txt lets the run share the 1 March copy instead of copying it anew, as the
    // counts below expect.
    fs::last_write_time(source_ + "a.txt", old);

    const CliResult run = Cli({"run", "文件"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr << run.Stdout;

    const CliResult json = Cli({"backups", "文件", "--json"});
    ASSERT_EQ(json.ExitCode, 0) << json.Stderr;
    const std::vector<std::string> lines = Lines(json.Stdout);
    // Only three lines appear: the other job's version and the unfinished one are not listed.
    ASSERT_EQ(lines.size(), 3u) << json.Stdout;
    // Today's: a.txt is the 1 March copy (shared), b.txt changed (6 bytes its own), and
    // the unfinished version's half (4 bytes) came along with it.
    const std::string today = lines[0];
    EXPECT_EQ(today.find("{\"folder\":\"" + Version(Today()) + "\",\"started\":\""), 0u) << today;
    EXPECT_NE(today.find("\",\"status\":\"complete\",\"files\":3,\"bytes_copied\":"),
              std::string::npos)
        << today;
    // 10 freed is b.txt's 6 bytes plus the unfinished half's 4, both held only by today's version.
    EXPECT_NE(today.find(",\"bytes_freed\":10}"), std::string::npos) << today;
    // Its a.txt shares with 1 March, whose b.txt has a name elsewhere: nothing is its own.
    EXPECT_EQ(lines[1], "{\"folder\":\"" + Version("2026-03-01") +
                            "\",\"started\":\"2026-03-01T09:00:00+08:00\",\"status\":\"complete\","
                            "\"files\":2,\"bytes_copied\":10,\"bytes_freed\":0}");
    // Without a record, started and bytes_copied are null. Its one 10-byte file is its own, so
    // removing it frees 10.
    EXPECT_EQ(lines[2], "{\"folder\":\"" + Version("2026-02-28") +
                            "\",\"started\":null,\"status\":\"unrecorded\",\"files\":1,"
                            "\"bytes_copied\":null,\"bytes_freed\":10}");

    const CliResult text = Cli({"backups", "文件"});
    EXPECT_EQ(text.ExitCode, 0);
    for (const std::string& part :
         {Version("2026-03-01") + "\n   開始時間：2026-03-01T09:00:00+08:00\n   狀態：完整\n"
                                  "   檔案：2\n   本次複製容量：10 bytes (10 bytes)\n"
                                  "   單獨刪除可釋放：0 bytes (0 bytes)\n",
          Version("2026-02-28") + "\n   狀態：沒有紀錄 (不是由版本備份建立)\n"}) {
        EXPECT_NE(text.Stdout.find(part), std::string::npos) << part << "not in\n" << text.Stdout;
    }
}

TEST_F(BackupsCommandTest, OnlyReadsAndRunsBesideTheWindowProgram) {
    // Holding the instance lock stands in for the window program running. backups only reads, so
    // it still runs.
    InstanceLock window;
    ASSERT_TRUE(window.TryAcquire(app_).Acquired());
    const CliResult none = Cli({"backups", "文件"});
    EXPECT_EQ(none.ExitCode, 0) << none.Stderr;
    EXPECT_EQ(none.Stdout, "備份專案「文件」還沒有任何備份版本。\n");
    // With no versions, --json prints nothing at all, while the text form prints a sentence.
    EXPECT_EQ(Cli({"backups", "文件", "--json"}).Stdout, "");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } refused[] = {
        {{"backups", "nosuch"}, 2, "找不到備份專案「nosuch」\n"},
        {{"backups", "文件", "--jsn"}, 2, "用法：quillmere-cli backups 專案名稱 [--json]\n"},
    };
    for (const auto& c : refused) {
        const CliResult result = Cli(c.args);
        EXPECT_EQ(result.ExitCode, c.exitCode);
        EXPECT_EQ(result.Stderr, c.message);
    }
    // Neither the listing nor the refusals created the destination folder.
    EXPECT_FALSE(fs::exists(out_));
}

}  // namespace
}  // namespace tessivar::torture

namespace tessivar::torture {
namespace {

// prune applies the keep rules now: a dry run lists and keeps everything, beside the
// window; the real one removes what the rules let go and needs the program to itself.
TEST_F(BackupsCommandTest, PruneListsEveryVersionWithItsRuleAndRemovesOnlyWhenAsked) {
    // Keep only the newest complete version; days, weeks and months keep none.
    ASSERT_EQ(Cli({"set", "文件", "--keep-last", "1", "--keep-days", "0", "--keep-weeks", "0",
                   "--keep-months", "0"})
                  .ExitCode,
              0);
    VersionRecord record;
    record.JobId = id_;
    record.Status = VersionStatus::Complete;
    for (const char* day : {"2026-03-01", "2026-03-02"}) {
        Write(Version(day) + "/a.txt", day);
        record.Started = std::string(day) + "T09:00:00+08:00";
        ASSERT_EQ(WriteVersionRecord(Version(day), record), 0);
    }
    // This folder has no record, so prune never counts it under the rules.
    Write(Version("2026-02-28") + "/x", "unrecorded");
    {
        InstanceLock window;
        ASSERT_TRUE(window.TryAcquire(app_).Acquired());
        // A dry run only lists, so it runs while the lock is held.
        const CliResult dry = Cli({"prune", "文件", "--dry-run", "--json"});
        EXPECT_EQ(dry.ExitCode, 0) << dry.Stderr;
        // The newest complete version is kept by newest-complete, the older one matches no rule,
        // and the unrecorded folder is always kept.
        EXPECT_EQ(Lines(dry.Stdout), (std::vector<std::string>{
                                         "{\"folder\":\"" + Version("2026-03-02") +
                                             "\",\"action\":\"keep\",\"rule\":\"newest-complete\"}",
                                         "{\"folder\":\"" + Version("2026-03-01") +
                                             "\",\"action\":\"remove\",\"rule\":\"none\"}",
                                         "{\"folder\":\"" + Version("2026-02-28") +
                                             "\",\"action\":\"keep\",\"rule\":\"unrecorded\"}"}));
        EXPECT_TRUE(fs::exists(Version("2026-03-01")));
        EXPECT_EQ(Cli({"prune", "文件"}).ExitCode, 3) << "removing needs the program to itself";
    }
    // An unknown option is refused with exit 2, before anything is removed.
    EXPECT_EQ(Cli({"prune", "文件", "--dry"}).ExitCode, 2);
    EXPECT_TRUE(fs::exists(Version("2026-03-01")));
    // Once the lock's scope has ended, the real prune gets the program to itself and removes the 1
    // March version.
    const CliResult pruned = Cli({"prune", "文件"});
    EXPECT_EQ(pruned.ExitCode, 0) << pruned.Stderr;
    EXPECT_NE(pruned.Stdout.find("刪除  " + Version("2026-03-01")), std::string::npos)
        << pruned.Stdout;
    EXPECT_FALSE(fs::exists(Version("2026-03-01")));
    EXPECT_TRUE(fs::exists(Version("2026-03-02") + "/a.txt"));
    EXPECT_TRUE(fs::exists(Version("2026-02-28") + "/x"));
}

}  // namespace
}  // namespace tessivar::torture
