// Jobs that keep versions, on real trees: every run a complete dated tree whose unchanged
// files are second names of the earlier version's copies, nothing half-made under a dated
// name, and a record beside each version.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/backup_location.h"
#include "engine/job_backups.h"
#include "engine/run_preview.h"
#include "engine/version_prune.h"
#include "engine/version_record.h"
#include "platform/folder_scan.h"
#include "support/engine_fixture.h"
#include "support/scoped_time_zone.h"
#include "support/text_search.h"

namespace tessivar {
namespace {

using testing::Contains;
using testing::ReadTree;
using testing::SetModified;
using testing::Tree;
using testing::WriteTree;

namespace fs = std::filesystem;

constexpr const char* kJobId = "0123456789abcdef0123456789abcdef";
constexpr const char* kNoLinks = "目的地不支援硬連結，未變更的檔案已改為複製";

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class VersionsTest : public testing::EngineTest {
protected:
    VersionsTest() {
        JobRecord& job = AddJob("文件", kCompareTime | kCompareSize);
        job.Destination.Path = destination + "<yyyy>-<mm>-<dd>-<hh>-<nn>/";
        job.Versions = true;
        job.StableId = kJobId;
    }

    // The version a run at 10:MM on 5 March makes.
    std::string Version(int minute) const {
        char name[32];
        std::snprintf(name, sizeof name, "2026-03-05-10-%02d/src", minute);
        return destination + name;
    }

    void RunAt(int minute) {
        clock.Set(*DateTime::FromCivil(2026, 3, 5, 10, minute, 0));
        stop = false;
        Run();
    }

    // Changes a source file's content and gives it a time of its own, as an edit would.
    void Edit(const std::string& name, const std::string& content, time_t seconds) {
        WriteTree(source, {{name, content}});
        SetModified(source + name, seconds);
    }

    // Six new source files, and a run at 10:MM stopped after its second file.
    void StopAfterTwoOfSixNewFilesAt(int minute) {
        for (int i = 0; i < 6; ++i) {
            Edit("new" + std::to_string(i) + ".txt", "new " + std::to_string(i), 1700000000 + i);
        }
        int files = 0;
        observer.onFile = [&] {
            if (++files == 2) {
                stop = true;
            }
        };
        RunAt(minute);
        observer.onFile = nullptr;
    }

    std::vector<std::string> ListedFolders() const {
        std::vector<std::string> folders;
        for (const ListedVersion& version : ListVersions(table.Jobs[0])) {
            folders.push_back(version.Folder);
        }
        return folders;
    }

    const Tree first_ = {
        {"a.txt", "alpha"}, {"sub/", ""}, {"sub/b.txt", "bravo"}, {"c.txt", "charlie"}};
};

TEST_F(VersionsTest, ThreeRunsShareWhatIsUnchangedAndEveryVersionIsAWholeTree) {
    WriteTree(source, first_);
    for (const char* name : {"a.txt", "sub/b.txt", "c.txt"}) {
        SetModified(source + name, 1700000000);
    }
    RunAt(0);
    const Tree v1 = ReadTree(source);
    EXPECT_EQ(stats.FilesShared, 0);

    Edit("a.txt", "alpha, edited", 1700001000);
    WriteTree(source, {{"d.txt", "delta"}});
    RunAt(1);
    const Tree v2 = ReadTree(source);
    EXPECT_EQ(stats.FilesCopied, 2);
    EXPECT_EQ(stats.FilesUnchanged, 2);
    EXPECT_EQ(stats.FilesShared, 2);
    EXPECT_EQ(stats.BytesShared, 12);
    EXPECT_EQ(stats.BytesCopied, 18) << "shared bytes are not copied bytes";

    fs::remove(source + "c.txt");
    Edit("sub/b.txt", "bravo, edited", 1700002000);
    RunAt(2);
    EXPECT_EQ(stats.FilesShared, 2);

    EXPECT_EQ(ReadTree(Version(0)), v1);
    EXPECT_EQ(ReadTree(Version(1)), v2);
    EXPECT_EQ(ReadTree(Version(2)), ReadTree(source));
    // Unchanged files are one file under two names; changed ones are copies of their own.
    const struct {
        const char* file;
        int older;
        int newer;
        bool shared;
    } inodes[] = {
        {"sub/b.txt", 0, 1, true}, {"c.txt", 0, 1, true}, {"a.txt", 0, 1, false},
        {"a.txt", 1, 2, true},     {"d.txt", 1, 2, true}, {"sub/b.txt", 1, 2, false},
    };
    for (const auto& c : inodes) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.older));
        EXPECT_EQ(
            InodeOf(Version(c.older) + "/" + c.file) == InodeOf(Version(c.newer) + "/" + c.file),
            c.shared);
    }

    EXPECT_EQ(ListedFolders(), (std::vector<std::string>{Version(2), Version(1), Version(0)}));
    const std::optional<VersionRecord> record = ReadVersionRecord(Version(2));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->JobId, kJobId);
    EXPECT_EQ(record->Status, VersionStatus::Complete);
    EXPECT_EQ(record->Base, Version(1));
    EXPECT_EQ(record->Shared, 2);
    EXPECT_EQ(record->Files, 3);
    EXPECT_TRUE(ReadVersionRecord(Version(0))->Base.empty());
    // Nothing hidden is left beside the versions.
    for (int minute = 0; minute <= 2; ++minute) {
        EXPECT_FALSE(fs::exists(VersionBuildingPath(Version(minute))));
    }
    EXPECT_TRUE(Contains(observer.summaries.back(), "共用前一版的檔案　：2 個檔案，18 bytes"));
    EXPECT_TRUE(Contains(observer.summaries.back(), "所依據的前一版本　：" + Version(1)));
    EXPECT_TRUE(Contains(observer.summaries.front(), "所依據的前一版本　：無 (這是第一個版本)"));
    // The version's lines follow the sixteen.
    const std::string& summary = observer.summaries.back();
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= summary.size();) {
        const std::size_t end = std::min(summary.find("\r\n", start), summary.size());
        lines.push_back(summary.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[15].rfind("執行備份所花費時間：", 0), 0u);
    EXPECT_EQ(lines[16].rfind("共用前一版的檔案　：", 0), 0u);
    EXPECT_EQ(lines[18], "本次備份版本　　　：" + Version(2));
}

// Where no link can be made, unchanged files are copied: the version is still whole and
// the run still complete, and the log says why once.
TEST_F(VersionsTest, WhereLinksCannotBeMadeUnchangedFilesAreCopiedAndTheLogSaysSoOnce) {
    const struct {
        int error;
        const char* line;
    } cases[] = {
        {EXDEV, kNoLinks},
        {EPERM, kNoLinks},
        {ENOTSUP, kNoLinks},
        {ENOSYS, kNoLinks},
        {EMLINK, "硬連結數已達目的地檔案系統的上限"},
    };
    int minute = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        WriteTree(source, first_);
        RunAt(minute);
        faults.Clear();
        for (const char* name : {"a.txt", "sub/b.txt", "c.txt"}) {
            faults.Fail(FaultPoint::Link, VersionBuildingPath(Version(minute + 1)) + "/" + name,
                        c.error);
        }
        const std::string logBefore = LogText();
        RunAt(minute + 1);
        const std::string log = LogText().substr(logBefore.size());
        EXPECT_EQ(ReadTree(Version(minute + 1)), ReadTree(source));
        EXPECT_EQ(stats.FilesShared, 0);
        EXPECT_EQ(stats.FilesFailed, 0);
        EXPECT_EQ(stats.FilesCopied, 3);
        EXPECT_NE(InodeOf(Version(minute) + "/c.txt"), InodeOf(Version(minute + 1) + "/c.txt"));
        const std::size_t first = log.find(c.line);
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(c.line, first + 1), std::string::npos) << "said more than once";
        EXPECT_EQ(ReadVersionRecord(Version(minute + 1))->Status, VersionStatus::Complete);
        minute += 2;
    }
}

// A second run in the same period updates that version in place, never writing through a
// name the earlier version shares.
TEST_F(VersionsTest, ASecondRunInTheSamePeriodNeverChangesAFileOfThePreviousVersion) {
    WriteTree(source, first_);
    for (const char* name : {"a.txt", "sub/b.txt", "c.txt"}) {
        SetModified(source + name, 1700000000);
    }
    RunAt(0);
    RunAt(1);
    const Tree v1 = ReadTree(Version(0));
    ASSERT_EQ(InodeOf(Version(0) + "/a.txt"), InodeOf(Version(1) + "/a.txt"));

    // Same size, new content and time.
    Edit("a.txt", "ALPHA", 1700005000);
    RunAt(1);
    EXPECT_EQ(ReadTree(Version(1)), ReadTree(source));
    EXPECT_EQ(ReadTree(Version(0)), v1);
    EXPECT_EQ(InodeOf(Version(0) + "/sub/b.txt"), InodeOf(Version(1) + "/sub/b.txt"));
    struct stat st {};
    ASSERT_EQ(::stat((Version(0) + "/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u) << "the earlier version's copy lost its second name";
    EXPECT_EQ(st.st_mtim.tv_sec, 1700000000);
    EXPECT_EQ(ListedFolders(), (std::vector<std::string>{Version(1), Version(0)}));
    EXPECT_EQ(ReadVersionRecord(Version(1))->Base, Version(0));
}

// A stopped run leaves its version hidden, never listed; the next run carries on with it in
// its own period, reusing what was copied, and finishes it.
TEST_F(VersionsTest, AStoppedVersionIsNeverListedAndTheNextRunFinishesIt) {
    WriteTree(source, first_);
    RunAt(0);
    StopAfterTwoOfSixNewFilesAt(1);
    EXPECT_TRUE(table.Jobs[0].RunCancelled);
    const int copiedBeforeStop = stats.FilesCopied;
    EXPECT_GT(copiedBeforeStop, 0);
    EXPECT_FALSE(fs::exists(Version(1)));
    EXPECT_TRUE(fs::exists(VersionBuildingPath(Version(1))));
    EXPECT_EQ(ListedFolders(), (std::vector<std::string>{Version(0)}));
    EXPECT_TRUE(Contains(observer.summaries.back(), Version(1) + " (未完成，下次備份時繼續)"));

    RunAt(3);
    EXPECT_EQ(ReadTree(Version(3)), ReadTree(source));
    EXPECT_EQ(ListedFolders(), (std::vector<std::string>{Version(3), Version(0)}));
    EXPECT_EQ(stats.FilesCopied, 6 - copiedBeforeStop) << "what the stopped run copied is reused";
    EXPECT_EQ(stats.FilesShared, 3);
    EXPECT_FALSE(fs::exists(VersionBuildingPath(Version(1))));
    EXPECT_FALSE(fs::exists(destination + "2026-03-05-10-01")) << "its empty period is gone";
    EXPECT_EQ(ReadVersionRecord(Version(3))->Status, VersionStatus::Complete);
}

// A file that cannot be copied while the base version holds it is taken from there, so the
// version is still whole; its record names it stale and the version counts as failed.
TEST_F(VersionsTest, AFileThatFailsToCopyIsTakenFromTheBaseAndMarkedStale) {
    WriteTree(source, first_);
    RunAt(0);
    Edit("sub/b.txt", "bravo, edited", 1800000000);
    faults.Fail(FaultPoint::Read, source + "sub/b.txt", EIO);
    RunAt(1);
    EXPECT_EQ(stats.FilesFailed, 1);
    EXPECT_EQ(ReadTree(Version(1)), ReadTree(Version(0)));
    const std::optional<VersionRecord> record = ReadVersionRecord(Version(1));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Status, VersionStatus::Failed);
    EXPECT_EQ(record->Stale, std::vector<std::string>{"sub/b.txt"});
    EXPECT_EQ(ListedFolders(), (std::vector<std::string>{Version(1), Version(0)}));

    // A failed version is no base: the next one shares with the complete one.
    faults.Clear();
    RunAt(2);
    EXPECT_EQ(ReadVersionRecord(Version(2))->Base, Version(0));
    EXPECT_EQ(ReadTree(Version(2)), ReadTree(source));
}

// Folders the job did not record (made before it kept versions) and another job's versions
// are no base; a job's own unrecorded folders are listed as such.
TEST_F(VersionsTest, OnlyThisJobsRecordedVersionsAreItsBase) {
    WriteTree(source, first_);
    WriteTree(Version(0), first_);
    WriteTree(Version(1), first_);
    VersionRecord other;
    other.JobId = "another job";
    other.Status = VersionStatus::Complete;
    ASSERT_EQ(WriteVersionRecord(Version(1), other), 0);
    RunAt(2);
    EXPECT_TRUE(ReadVersionRecord(Version(2))->Base.empty());
    EXPECT_EQ(stats.FilesShared, 0);
    const std::vector<ListedVersion> listed = ListVersions(table.Jobs[0]);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].Folder, Version(2));
    EXPECT_EQ(listed[1].Folder, Version(0));
    EXPECT_FALSE(listed[1].Record);

    // A run in the period of the other job's version writes into it as a job without
    // versions would, and leaves that job's record as it was.
    RunAt(1);
    EXPECT_EQ(ReadVersionRecord(Version(1))->JobId, "another job");
}

// A preview of a new version lists what differs from the version it would share with, as
// the run then copies it, and makes nothing.
TEST_F(VersionsTest, APreviewOfANewVersionListsWhatTheRunWouldCopy) {
    WriteTree(source, first_);
    for (const char* name : {"a.txt", "sub/b.txt", "c.txt"}) {
        SetModified(source + name, 1700000000);
    }
    RunAt(0);
    Edit("a.txt", "alpha, edited", 1700001000);
    clock.Set(*DateTime::FromCivil(2026, 3, 5, 10, 1, 0));
    const PreviewResult preview = PreviewJob(table.Jobs[0], PreviewEnvironment{clock, stop});
    EXPECT_EQ(preview.BackupFolder, Version(1));
    EXPECT_EQ(preview.Stats.FilesCopied, 1);
    EXPECT_EQ(preview.Stats.BytesCopied, 13);
    EXPECT_EQ(preview.Stats.FilesUnchanged, 2);
    EXPECT_FALSE(fs::exists(destination + "2026-03-05-10-01"));

    RunAt(1);
    EXPECT_EQ(stats.FilesCopied, preview.Stats.FilesCopied);
    EXPECT_EQ(stats.BytesCopied, preview.Stats.BytesCopied);
    EXPECT_EQ(stats.FilesUnchanged, preview.Stats.FilesUnchanged);
}

// Where a renamed folder loses what it holds (the mount table calls the destination
// fusefat's), a new version is made under its dated name behind a record that says
// building: stopped, it is never listed, restored or browsed, and the next run carries on
// with it where it lies, in the same period or a later one, reusing what was copied.
TEST_F(VersionsTest, WhereFoldersCannotBeRenamedAVersionIsMadeUnderItsNameBehindItsRecord) {
    mounts.Mounted = folder.Path() + "/mounts";
    std::ofstream(mounts.Mounted) << "fusefat " << destination << " fuse.fusefat rw 0 0\n";
    for (const int resumedAt : {1, 3}) {
        SCOPED_TRACE(resumedAt);
        fs::remove_all(destination);
        fs::remove_all(source);
        WriteTree(source, first_);
        RunAt(0);
        EXPECT_EQ(ReadVersionRecord(Version(0))->Status, VersionStatus::Complete);
        StopAfterTwoOfSixNewFilesAt(1);
        const int copiedBeforeStop = stats.FilesCopied;
        EXPECT_GT(copiedBeforeStop, 0);
        EXPECT_FALSE(fs::exists(VersionBuildingPath(Version(1))));
        ASSERT_TRUE(fs::exists(Version(1)));
        EXPECT_EQ(ReadVersionRecord(Version(1))->Status, VersionStatus::Building);
        EXPECT_EQ(ListedFolders(), (std::vector<std::string>{Version(0)}));
        const std::vector<JobBackup> backups = ListJobBackups(table.Jobs[0], clock);
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(backups[0].Folder, Version(0));
        EXPECT_EQ(FindLatestBackup(table.Jobs[0], clock).Folder, Version(0));
        EXPECT_TRUE(Contains(observer.summaries.back(), Version(1) + " (未完成，下次備份時繼續)"));

        RunAt(resumedAt);
        EXPECT_EQ(ReadTree(Version(1)), ReadTree(source));
        EXPECT_FALSE(fs::exists(destination + "2026-03-05-10-03")) << "it went on where it lay";
        EXPECT_EQ(ListedFolders(), (std::vector<std::string>{Version(1), Version(0)}));
        EXPECT_EQ(stats.FilesCopied, 6 - copiedBeforeStop)
            << "what the stopped run copied is reused";
        EXPECT_EQ(stats.FilesShared, 3);
        const std::optional<VersionRecord> record = ReadVersionRecord(Version(1));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Status, VersionStatus::Complete);
        EXPECT_EQ(record->Base, Version(0));
        EXPECT_TRUE(Contains(record->Started, "T10:01:00")) << record->Started;
        EXPECT_EQ(FindLatestBackup(table.Jobs[0], clock).Folder, Version(1));
    }
}

// There, pruning says removing in a version's record before its tree goes; a removal cut
// short is no version, no backup, and the next pruning finishes it.
TEST_F(VersionsTest, WhereFoldersCannotBeRenamedARemovalCutShortIsNoVersion) {
    mounts.Mounted = folder.Path() + "/mounts";
    std::ofstream(mounts.Mounted) << "fusefat " << destination << " fuse.fusefat rw 0 0\n";
    WriteTree(source, first_);
    table.Jobs[0].Keep.Last = 2;
    for (int minute = 1; minute <= 3; ++minute) {
        RunAt(minute);
    }
    EXPECT_EQ(ListedFolders(), (std::vector<std::string>{Version(3), Version(2)}));
    EXPECT_FALSE(fs::exists(Version(1)));
    EXPECT_FALSE(fs::exists(VersionRecordPath(Version(1))));

    // Cut short after its record said removing and part of its tree went.
    VersionRecord record = *ReadVersionRecord(Version(2));
    record.Status = VersionStatus::Removing;
    ASSERT_EQ(WriteVersionRecord(Version(2), record), 0);
    fs::remove(Version(2) + "/a.txt");
    EXPECT_EQ(ListedFolders(), (std::vector<std::string>{Version(3)}));
    EXPECT_EQ(ListJobBackups(table.Jobs[0], clock).size(), 1u);
    const PruneOutcome pruned = PruneVersions(table.Jobs[0], false, {}, nullptr, &mounts);
    EXPECT_EQ(pruned.Failed, 0);
    EXPECT_FALSE(fs::exists(Version(2)));
    EXPECT_FALSE(fs::exists(VersionRecordPath(Version(2))));
    EXPECT_EQ(ReadTree(Version(3)), ReadTree(source));
}

TEST(VersionRecord, TextRoundTripKeepsEveryFieldAndEscapesLineBreaks) {
    VersionRecord record;
    record.JobId = kJobId;
    record.Status = VersionStatus::Failed;
    record.Started = "2026-03-05T10:00:00+08:00";
    record.Ended = "2026-03-05T10:00:07+08:00";
    record.Files = 7;
    record.Copied = 2;
    record.Unchanged = 4;
    record.Failed = 1;
    record.Shared = 4;
    record.BytesCopied = 123456789012;
    record.BytesShared = 99;
    record.Base = "/b/2026-03-04/src";
    record.Stale = {"a%b.txt", "line\nbreak\r.txt"};
    const std::string text = FormatVersionRecord(record);
    EXPECT_TRUE(Contains(text, "stale=line%0Abreak%0D.txt\n")) << text;
    const std::optional<VersionRecord> back = ParseVersionRecord(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(FormatVersionRecord(*back), text);
    EXPECT_EQ(back->Stale, record.Stale);
    EXPECT_FALSE(ParseVersionRecord("not a record\njob=x\n"));
    EXPECT_EQ(VersionRecordPath("/b/2026/src/"), "/b/2026/.src.quillmere-version");
    EXPECT_EQ(VersionBuildingPath("/b/2026/src"), "/b/2026/.src.quillmere-building");
}

// A record's times carry the offset the zone had at that moment, so a version made just
// before the clocks went back still sorts and reads right.
TEST(VersionRecord, TimesCarryTheZonesOffsetAtThatMoment) {
    const struct {
        const char* zone;
        DateTime local;
        const char* text;
    } cases[] = {
        {"Asia/Taipei", *DateTime::FromCivil(2026, 3, 5, 10, 0, 0), "2026-03-05T10:00:00+08:00"},
        {"UTC", *DateTime::FromCivil(2024, 2, 29, 23, 59, 59), "2024-02-29T23:59:59+00:00"},
        {"America/New_York", *DateTime::FromCivil(2026, 1, 15, 8, 30, 0),
         "2026-01-15T08:30:00-05:00"},
        {"America/New_York", *DateTime::FromCivil(2026, 7, 15, 8, 30, 0),
         "2026-07-15T08:30:00-04:00"},
        {"Asia/Kolkata", *DateTime::FromCivil(2026, 7, 15, 8, 30, 0), "2026-07-15T08:30:00+05:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        testing::ScopedTimeZone zone(c.zone);
        EXPECT_EQ(IsoTimeWithOffset(c.local), c.text);
    }
}

}  // namespace
}  // namespace tessivar

namespace tessivar {
namespace {

// The keep rules after complete runs: what they no longer keep is gone with its record, a
// removal cut short is finished, and a folder without this job's record is never touched.
TEST_F(VersionsTest, PruningRemovesWhatTheRulesNoLongerKeepAndFinishesCutShortRemovals) {
    WriteTree(source, {{"a.txt", "a"}});
    table.Jobs[0].Keep.Last = 2;
    WriteTree(destination + "2026-03-05-10-00/src/", {{"mine.txt", "made by hand"}});
    for (int minute = 1; minute <= 3; ++minute) {
        RunAt(minute);
    }
    EXPECT_EQ(ListedFolders(), (std::vector<std::string>{Version(3), Version(2),
                                                         destination + "2026-03-05-10-00/src"}));
    EXPECT_FALSE(fs::exists(Version(1)));
    EXPECT_FALSE(fs::exists(VersionRecordPath(Version(1))));
    EXPECT_EQ(ReadTree(destination + "2026-03-05-10-00/src/"), (Tree{{"mine.txt", "made by hand"}}))
        << "a folder without a record stays";

    // A removal killed after the rename: the next pruning finishes it.
    ASSERT_EQ(RenameFolderNoReplace(Version(2), RemovingFolderPath(Version(2))), 0);
    const PruneOutcome dry = PruneVersions(table.Jobs[0], true, {}, nullptr);
    EXPECT_TRUE(fs::exists(RemovingFolderPath(Version(2)))) << "a dry run removes nothing";
    EXPECT_EQ(dry.Removed, 0);
    const PruneOutcome pruned = PruneVersions(table.Jobs[0], false, {}, nullptr);
    EXPECT_EQ(pruned.Failed, 0);
    EXPECT_FALSE(fs::exists(RemovingFolderPath(Version(2))));
    EXPECT_FALSE(fs::exists(VersionRecordPath(Version(2))));
    EXPECT_TRUE(fs::exists(Version(3) + "/a.txt"));
}

}  // namespace
}  // namespace tessivar
