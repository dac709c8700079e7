/*
 * Tests the backup engine through the EngineTest fixture. Each test writes a source tree, adds a
 * job, calls Run, and then compares the destination tree, the job's counters, the observer's
 * reports and the log text. A few tests open the source and destination folders as descriptors and
 * call FileCopier directly to check its progress, stop and deferred-replacement behaviour.
 * UnprivilegedEngineTest forks a child that drops to uid and gid 65534, so permission checks apply
 * even under root, and reads its counters back from a file. InFolder changes the current folder so
 * that a path taken as relative would show up as new local folders.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/file_copy.h"
#include "platform/folder_scan.h"
#include "support/deadline.h"
#include "support/engine_fixture.h"
#include "support/text_search.h"

namespace tessivar {
namespace {

using testing::Contains;
using testing::CountOf;
using testing::EngineTest;
using testing::ReadTree;
using testing::SetModified;
using testing::Tree;
using testing::WriteTree;

// Uses lstat, so a link's own mode is read and not its target's. The mask keeps the permission
// bits plus set-user-id, set-group-id and sticky. If lstat fails, st stays zeroed and 0 is
// returned.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST_F(EngineTest, FullBackupCopiesTheTreeByteForByte) {
    // A trailing "/" makes a folder and a "->" value makes a link to that target. The sizes sit on
    // both sides of 65536, and the names include a byte that is not UTF-8, characters outside code
    // page 950, a hidden file and a folder three levels down.
    const Tree tree = {
        {"empty", ""},
        {"block", std::string(65536, 'b')},
        {"block+1", std::string(65537, 'c')},
        {"文件/報告.txt", "內容"},
        {std::string("bad\xFFname"), "not UTF-8"},
        {"簡单😀.txt", "outside code page 950"},
        {".hidden", "h"},
        {"link", "->文件/報告.txt"},
        {"empty folder/", ""},
        {"a/b/c/deep.txt", "deep"},
    };
    WriteTree(source, tree);
    // A time with nanoseconds, so the checks below show the copy keeps the full precision.
    SetModified(source + "block", 1141531200, 123456789);
    ::chmod((source + "empty").c_str(), 0640);
    AddJob("full");
    Run();

    EXPECT_EQ(ReadTree(DestinationRoot()), ReadTree(source));
    // Plain diff -r would follow links. --no-dereference compares each link as a link, the same
    // way the tree copy is expected to hold it.
    const std::string diff =
        "diff -r --no-dereference '" + source + "' '" + DestinationRoot() + "' >/dev/null";
    EXPECT_EQ(std::system(diff.c_str()), 0);
    struct stat copied {};
    ASSERT_EQ(::stat((DestinationRoot() + "/block").c_str(), &copied), 0);
    EXPECT_EQ(copied.st_mtim.tv_sec, 1141531200);
    EXPECT_EQ(copied.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(ModeOf(DestinationRoot() + "/empty"), 0640u);

    const JobRecord& job = table.Jobs[0];
    // The ten entries minus "empty folder/" give nine, with the link counted as a file.
    EXPECT_EQ(stats.SourceFiles, 9);
    EXPECT_EQ(job.FilesCopied, 9);
    EXPECT_EQ(job.FilesFailed, 0);
    // The terms are: the two blocks; "內容" at 6 bytes in UTF-8; 9 for "not UTF-8"; 21 for "outside
    // code page 950"; 1 for ".hidden"; 4 for "deep"; 0 for "empty". The link counts as the byte
    // length of its target path.
    EXPECT_EQ(job.BytesCopied,
              65536 + 65537 + 6 + 9 + 21 + 1 + 4 + std::string("文件/報告.txt").size());
    // out/, out/src/ and the five folders below it.
    EXPECT_EQ(job.FoldersTotal, 2 + 5);
    // The copier's staging folder must be gone once the run ends.
    EXPECT_FALSE(std::filesystem::exists(DestinationRoot() + "/" + FileCopier::kStagingFolderName));
    EXPECT_TRUE(Contains(LogText(), "備份檔案 (成功)：" + source + "bad\\x{FF}name"));
    EXPECT_TRUE(Contains(LogText(), "備份檔案 (成功)：" + source + "簡\\u{5355}\\u{1F600}.txt"));
}

TEST_F(EngineTest, CopyProgressCountsWholeBlocks) {
    struct Recorder final : CopyProgress {
        void OnCopyProgress(std::int64_t done, std::int64_t maximum, std::int64_t,
                            std::int64_t) override {
            blocks.emplace_back(done, maximum);
        }
        std::vector<std::pair<std::int64_t, std::int64_t>> blocks;
    };
    struct Case {
        std::size_t Size;
        std::int64_t LastDone, Maximum;
    };
    // The maximum is size / 65536 + 1, and the last done count is the number of 65536-byte blocks
    // rounded up. So 0 bytes ends at 0 of 1, exactly 65536 at 1 of 2, 65537 at 2 of 2, and 3 ×
    // 65536 + 5 at 4 of 4.
    const Case cases[] = {{0, 0, 1}, {65536, 1, 2}, {65537, 2, 2}, {3 * 65536 + 5, 4, 4}};
    WriteTree(source, {});
    std::filesystem::create_directories(destination);
    // The source folder is borrowed by its raw descriptor. The destination folder goes in as a
    // shared handle, as CopyFileChunked takes it.
    const UniqueFd sourceFolder(OpenFolderPath(source));
    const SharedFd destinationFolder =
        std::make_shared<const UniqueFd>(OpenFolderPath(destination));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        const std::string name = "f" + std::to_string(c.Size);
        // Each case adds one more file to the same source folder. Only the file named for this
        // case is copied.
        WriteTree(source, {{name, std::string(c.Size, 'x')}});
        EntryStat stat;
        // StatAt fills the EntryStat that CopyFileChunked is given for the source file.
        ASSERT_EQ(StatAt(sourceFolder.Get(), name.c_str(), stat), 0);
        Recorder recorder;
        FileCopier copier(stop, retryWait);
        const CopyResult result = copier.CopyFileChunked(
            sourceFolder.Get(), name.c_str(), stat, destinationFolder, name.c_str(), false,
            source + name, destination + name, recorder);
        EXPECT_FALSE(result.Failed);
        ASSERT_FALSE(recorder.blocks.empty());
        // The first report always comes at zero blocks done, before any data.
        EXPECT_EQ(recorder.blocks.front().first, 0);
        EXPECT_EQ(recorder.blocks.back().first, c.LastDone);
        EXPECT_EQ(recorder.blocks.back().second, c.Maximum);
        EXPECT_EQ(std::filesystem::file_size(destination + name), c.Size);
    }
}

// A stop asked for while a file is copied ends the copy within one mebibyte more, however
// slow the destination: the copy looks at the stop between chunks no larger than that.
TEST_F(EngineTest, AStopEndsTheCopyWithinOneMebibyte) {
    constexpr std::int64_t kMebibyte = 1024 * 1024;
    struct StopAtFirstData final : CopyProgress {
        // Raises the stop itself from inside the progress callback. This sets the stop after a
        // known number of bytes without any timing.
        explicit StopAtFirstData(StopFlag& flag) : stop(flag) {}
        void OnCopyProgress(std::int64_t, std::int64_t, std::int64_t bytesDone,
                            std::int64_t) override {
            // Only the first report with data sets the stop. Later reports only record how far the
            // copy went, so the gap between the two values shows how much was copied after the
            // stop.
            if (bytesDone > 0 && !stop.load()) {
                stop.store(true);
                stoppedAt = bytesDone;
            }
            lastBytes = bytesDone;
        }
        StopFlag& stop;
        std::int64_t stoppedAt = -1;
        std::int64_t lastBytes = 0;
    };
    // Eight mebibytes, so a stop honoured within one mebibyte ends well before the file does.
    WriteTree(source, {{"big", std::string(8 * kMebibyte, 'x')}});
    std::filesystem::create_directories(destination);
    const UniqueFd sourceFolder(OpenFolderPath(source));
    const SharedFd destinationFolder =
        std::make_shared<const UniqueFd>(OpenFolderPath(destination));
    EntryStat stat;
    ASSERT_EQ(StatAt(sourceFolder.Get(), "big", stat), 0);
    StopAtFirstData progress(stop);
    FileCopier copier(stop, retryWait);
    const CopyResult result =
        copier.CopyFileChunked(sourceFolder.Get(), "big", stat, destinationFolder, "big", false,
                               source + "big", destination + "big", progress);
    EXPECT_TRUE(result.Stopped);
    ASSERT_GT(progress.stoppedAt, 0);
    EXPECT_LE(progress.stoppedAt, kMebibyte);
    EXPECT_LE(progress.lastBytes, progress.stoppedAt + kMebibyte);
    // A stopped copy leaves nothing under the target's name.
    EXPECT_FALSE(std::filesystem::exists(destination + "big"));
}

// A name that the walk found free but is taken when the copy is complete (another program
// made it meanwhile) is replaced only after the flush, as any replacement is, with its
// source's time; until then it keeps what it held.
TEST_F(EngineTest, ANameTakenDuringTheCopyIsReplacedAfterTheFlush) {
    WriteTree(source, {{"late", "new data"}});
    SetModified(source + "late", 1500000000);
    WriteTree(destination, {{"late", "made meanwhile"}});
    const UniqueFd sourceFolder(OpenFolderPath(source));
    const SharedFd destinationFolder =
        std::make_shared<const UniqueFd>(OpenFolderPath(destination));
    EntryStat stat;
    ASSERT_EQ(StatAt(sourceFolder.Get(), "late", stat), 0);
    struct NoProgress final : CopyProgress {
        void OnCopyProgress(std::int64_t, std::int64_t, std::int64_t, std::int64_t) override {}
    } progress;
    FileCopier copier(stop, retryWait);
    // The copier is given the destination root and its path before the copy, as this test's
    // name-taken case uses.
    copier.UseDestinationRoot(destinationFolder, destination);
    const CopyResult result =
        copier.CopyFileChunked(sourceFolder.Get(), "late", stat, destinationFolder, "late", false,
                               source + "late", destination + "late", progress);
    EXPECT_FALSE(result.Failed);
    // The copy finished but was held back because the name is now taken. The other program's
    // content stays until Finish.
    EXPECT_TRUE(result.Deferred);
    EXPECT_EQ(ReadTree(destination)["late"], "made meanwhile");

    // Finish places each deferred copy and returns one entry per copy, with its own Error.
    const std::vector<DeferredCopy> placed = copier.Finish();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].Error, 0);
    EXPECT_EQ(ReadTree(destination), (Tree{{"late", "new data"}}));
    // The replaced file gets the source's modification time.
    EXPECT_EQ(std::filesystem::last_write_time(destination + "late"),
              std::filesystem::last_write_time(source + "late"));
}

// Compares by time (kCompareTime). The first run copies the two files, since "new/" is only a
// folder. The second run copies the changed file and the added one, and leaves same.txt alone.
TEST_F(EngineTest, IncrementalRunReplacesOnlyWhatChanged) {
    WriteTree(source, {{"same.txt", "same"}, {"sub/changed.txt", "old"}, {"new/", ""}});
    AddJob("inc", kCompareTime);
    Run();
    ASSERT_EQ(table.Jobs[0].FilesCopied, 2);

    WriteTree(source, {{"sub/changed.txt", "new content"}, {"new/added.txt", "added"}});
    // A fixed time unlike the first copy's, so the time comparison cannot miss the change.
    SetModified(source + "sub/changed.txt", 2000000000);
    Run();
    const JobRecord& job = table.Jobs[0];
    EXPECT_EQ(job.FilesCopied, 2);
    EXPECT_EQ(job.FilesUnchanged, 1);
    // 11 bytes for "new content" plus 5 for "added".
    EXPECT_EQ(job.BytesCopied, 11 + 5);
    EXPECT_EQ(ReadTree(DestinationRoot()), ReadTree(source));
    EXPECT_FALSE(std::filesystem::exists(DestinationRoot() + "/" + FileCopier::kStagingFolderName));
    const std::string log = LogText();
    EXPECT_TRUE(Contains(log, "比對檔案 (成功)：" + source + "same.txt"));
    EXPECT_TRUE(Contains(log, "備份檔案 (成功)：" + source + "sub/changed.txt"));
}

TEST_F(EngineTest, FiltersTakeTheRightFilesOnce) {
    struct Case {
        const char* Filter;
        bool Exclude;
        std::vector<std::string> Copied;  // in the order they are handled
    };
    // Masks are separated by ";" and match without regard to case on inclusion: "*.TXT" takes
    // a.txt. A file taken by two masks is copied once. "*.*" also takes "abc", which has no dot.
    // The Copied lists give the order of handling, but only the sorted contents are compared here.
    const Case cases[] = {
        {"*.txt;a*", false, {"a.txt", "B.TXT", "a.tmp", "A.TMP", "abc"}},
        {"a*;*.txt", false, {"a.txt", "a.tmp", "A.TMP", "abc", "B.TXT"}},
        {"*.TXT", false, {"a.txt", "B.TXT"}},
        {"*.tmp", true, {"A.TMP", "B.TXT", "a.txt", "abc"}},
        {"", true, {}},
        {"*.doc;*.txt", false, {"a.txt", "B.TXT"}},
        {"*.*", false, {"A.TMP", "B.TXT", "a.tmp", "a.txt", "abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Filter);
        std::filesystem::remove_all(source);
        std::filesystem::remove_all(destination);
        WriteTree(source, {{"a.txt", "1"},
                           {"B.TXT", "2"},
                           {"a.tmp", "3"},
                           {"A.TMP", "4"},
                           {"abc", "5"},
                           {"sub/a.txt", "6"}});
        table.Jobs.clear();
        observer.files.clear();
        JobRecord& job = AddJob("filter");
        job.Filter = c.Filter;
        job.ExcludeFilter = c.Exclude;
        // With sub-folders off, sub/a.txt is never taken and no "sub" folder is made.
        job.SubFolders = false;
        Run();
        std::vector<std::string> copied;
        for (const auto& file : observer.files) {
            EXPECT_EQ(file.Outcome, ItemOutcome::Copied) << file.Name;
            copied.push_back(file.Name);
        }
        std::vector<std::string> sortedCopied = copied;
        std::vector<std::string> expected = c.Copied;
        std::sort(sortedCopied.begin(), sortedCopied.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sortedCopied, expected);
        // SourceFiles counts only the files the filter takes, not all files in the folder.
        EXPECT_EQ(stats.SourceFiles, static_cast<int>(c.Copied.size()));
        EXPECT_FALSE(std::filesystem::exists(DestinationRoot() + "/sub"));
    }
}

TEST_F(EngineTest, MasksAreHandledInTheirOrder) {
    // The names interleave .txt and .doc files. Handling follows the masks, so both .doc files
    // come before both .txt files. substr(2) is the extension of names such as "2.doc".
    WriteTree(source, {{"1.txt", ""}, {"2.doc", ""}, {"3.txt", ""}, {"4.doc", ""}});
    AddJob("order").Filter = "*.doc;*.txt";
    Run();
    ASSERT_EQ(observer.files.size(), 4u);
    EXPECT_EQ(observer.files[0].Name.substr(2), "doc");
    EXPECT_EQ(observer.files[1].Name.substr(2), "doc");
    EXPECT_EQ(observer.files[2].Name.substr(2), "txt");
    EXPECT_EQ(observer.files[3].Name.substr(2), "txt");
}

// The destination lies inside the source. The copy holds the source's backup/ folder and its
// keep.txt, but never the copy being made under backup/src.
TEST_F(EngineTest, ABackupInsideItsOwnSourceIsNotCopiedIntoItself) {
    WriteTree(source, {{"data.txt", "d"}, {"backup/keep.txt", "k"}});
    JobRecord& job = AddJob("inside");
    job.Destination.Path = source + "backup/";
    Run();
    EXPECT_EQ(observer.beeps, 1);
    EXPECT_EQ(ReadTree(source + "backup/src"),
              (Tree{{"data.txt", "d"}, {"backup/", ""}, {"backup/keep.txt", "k"}}));
    EXPECT_EQ(table.Jobs[0].FilesFailed, 0);
}

// With no source folder, the run counts one failure, makes no destination, and still records the
// run time and moves NextRun on. The observer's row shows the completed status with one failed
// file.
TEST_F(EngineTest, AMissingSourceFailsOnceAndMakesNoFolder) {
    AddJob("missing");
    Run();
    const JobRecord& job = table.Jobs[0];
    EXPECT_EQ(job.FilesFailed, 1);
    EXPECT_EQ(observer.beeps, 1);
    EXPECT_EQ(job.FilesCopied + job.FilesUnchanged + job.FoldersTotal, 0);
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_EQ(job.LastRun, clock.Now());
    EXPECT_EQ(job.NextRun, *DateTime::FromCivil(2026, 3, 6, 1, 0, 0));
    ASSERT_EQ(observer.rows.size(), 1u);
    EXPECT_EQ(observer.rows[0].Status, "備份完成");
    EXPECT_EQ(observer.rows[0].FilesFailed, "1");
}

TEST_F(EngineTest, RunResultsReachTheJobFileAndTheLogIndex) {
    WriteTree(source, {{"f", "x"}});
    JobRecord& job = AddJob("saved");
    job.NextRun = *DateTime::FromCivil(2026, 3, 5, 9, 0, 0);  // due an hour ago
    Run();
    // The next run is set one day after the time it was due.
    EXPECT_EQ(table.Jobs[0].NextRun, *DateTime::FromCivil(2026, 3, 6, 9, 0, 0));
    JobTable reloaded;
    // Loading a fresh table from the app folder shows the results were written to the job file,
    // not only kept in memory.
    LoadJobFile(reloaded, app, clock);
    ASSERT_EQ(reloaded.Jobs.size(), 1u);
    EXPECT_EQ(reloaded.Jobs[0].LastRun, clock.Now());
    EXPECT_EQ(reloaded.Jobs[0].NextRun, *DateTime::FromCivil(2026, 3, 6, 9, 0, 0));
    LogList index;
    LoadLog(index, app);
    ASSERT_EQ(index.Rows.size(), 1u);
    EXPECT_EQ(index.Rows[0].JobName, "saved");
    EXPECT_EQ(index.Rows[0].FilesCopied, "1");
}

// Copied folders take the source's modes, including 0555 and 0700.
TEST_F(EngineTest, FolderPermissionsFollowTheSourceAndDoNotBlockTheCopy) {
    WriteTree(source, {{"ro/inside.txt", "i"}, {"private/p.txt", "p"}});
    ::chmod((source + "ro").c_str(), 0555);
    ::chmod((source + "private").c_str(), 0700);
    AddJob("modes", kCompareTime);
    Run();
    EXPECT_EQ(ModeOf(DestinationRoot() + "/ro"), 0555u);
    EXPECT_EQ(ModeOf(DestinationRoot() + "/private"), 0700u);
    EXPECT_EQ(table.Jobs[0].FilesCopied, 2);

    ::chmod((source + "ro").c_str(), 0755);
    WriteTree(source, {{"ro/second.txt", "s"}});
    ::chmod((source + "ro").c_str(), 0555);
    Run();
    EXPECT_EQ(table.Jobs[0].FilesFailed, 0);
    EXPECT_EQ(table.Jobs[0].FilesCopied, 1);
    EXPECT_EQ(ReadTree(DestinationRoot() + "/ro"), ReadTree(source + "ro"));
    ::chmod((source + "ro").c_str(), 0755);
    ::chmod((DestinationRoot() + "/ro").c_str(), 0755);
}

TEST_F(EngineTest, AFolderThatCannotBeMadeFailsEveryFileBelowIt) {
    WriteTree(source, {{"top.txt", "t"}, {"sub/a.txt", "a"}, {"sub/deeper/b.txt", "b"}});
    // A file named "sub" stands where the folder must be made.
    WriteTree(DestinationRoot(), {{"sub", "a file where the folder should go"}});
    AddJob("blocked");
    Run();
    const JobRecord& job = table.Jobs[0];
    // sub/ and sub/deeper/ could not be made; a.txt and b.txt could not be copied.
    EXPECT_EQ(job.FilesFailed, 4);
    EXPECT_EQ(job.FilesCopied, 1);
    // The source still has three files. The two failed folders add to FilesFailed but not to
    // SourceFiles.
    EXPECT_EQ(stats.SourceFiles, 3);
    const std::string log = LogText();
    EXPECT_TRUE(Contains(log, "建立資料夾 (失敗)：" + DestinationRoot() + "/sub/"));
    EXPECT_TRUE(Contains(log, "建立資料夾 (失敗)：" + DestinationRoot() + "/sub/deeper/"));
    EXPECT_TRUE(Contains(log, "備份檔案 (失敗)：" + source + "sub/a.txt"));
    EXPECT_TRUE(Contains(log, "備份檔案 (失敗)：" + source + "sub/deeper/b.txt"));
}

TEST_F(EngineTest, LinksAreCopiedAsLinksAndSpecialFilesAreNeverOpened) {
    // "loop" points at its own folder and "dangling" at nothing. Neither is followed: each is
    // copied as a link. The FIFO is skipped with a log line and counts as no failure.
    WriteTree(source,
              {{"sub/file", "f"}, {"loop", "->."}, {"to-sub", "->sub"}, {"dangling", "->nowhere"}});
    ASSERT_EQ(::mkfifo((source + "fifo").c_str(), 0600), 0);
    AddJob("links");
    Run();
    EXPECT_EQ(ReadTree(DestinationRoot()), (Tree{{"sub/", ""},
                                                 {"sub/file", "f"},
                                                 {"loop", "->."},
                                                 {"to-sub", "->sub"},
                                                 {"dangling", "->nowhere"}}));
    EXPECT_TRUE(Contains(LogText(), "略過特殊檔案：" + source + "fifo"));
    EXPECT_EQ(table.Jobs[0].FilesFailed, 0);
}

TEST_F(EngineTest, TreesDeeperThanThePathLimitAreCopied) {
    // Raises the open-file limit before a run over a tree 2100 folders deep.
    RaiseOpenFileLimit();
    // "d/" is 2 bytes per level, so 2100 levels give 4200 bytes, over 4096.
    constexpr int kDepth = 2100;  // "d/" per level: over 4096 bytes of path
    std::string relative;
    {
        std::filesystem::create_directories(source);
        UniqueFd level(::open(source.c_str(), O_RDONLY | O_DIRECTORY));
        for (int i = 0; i < kDepth; ++i) {
            // Each level is made and opened relative to the one above it. A full path this long
            // could not be passed to the system calls, and the engine is held to the same.
            ASSERT_EQ(::mkdirat(level.Get(), "d", 0755), 0);
            level = UniqueFd(::openat(level.Get(), "d", O_RDONLY | O_DIRECTORY));
        }
        UniqueFd file(::openat(level.Get(), "leaf", O_WRONLY | O_CREAT, 0644));
        ASSERT_EQ(::write(file.Get(), "leaf", 4), 4);
    }
    AddJob("deep");
    Run();
    EXPECT_EQ(table.Jobs[0].FilesFailed, 0);
    EXPECT_EQ(table.Jobs[0].FilesCopied, 1);
    UniqueFd level(::open(DestinationRoot().c_str(), O_RDONLY | O_DIRECTORY));
    for (int i = 0; i < kDepth && level.Valid(); ++i) {
        level = UniqueFd(::openat(level.Get(), "d", O_RDONLY | O_DIRECTORY));
    }
    ASSERT_TRUE(level.Valid());
    char content[8] = {};
    UniqueFd leaf(::openat(level.Get(), "leaf", O_RDONLY));
    EXPECT_EQ(::read(leaf.Get(), content, sizeof content), 4);
    EXPECT_STREQ(content, "leaf");
    // Leave a tree that the temporary folder's removal can take apart.
    std::string rm = "rm -rf '" + source + "d' '" + DestinationRoot() + "/d'";
    ASSERT_EQ(std::system(rm.c_str()), 0);
}

// Where no temporary folder of the copier's own can be made (a file of that name stands in
// its place), each copy is written beside its target under a temporary name. A user's
// files that happen to carry such names are neither removed nor written over.
TEST_F(EngineTest, TemporariesBesideTheTargetLeaveTheUsersFilesAlone) {
    // The file ".quillmere-partial" takes the name of the copier's temporary folder. The three
    // ".quillmere-part-" entries are the user's own files under the names that temporaries beside
    // a.txt, sub/b.txt and link would take.
    WriteTree(source, {{"a.txt", "new"}, {"sub/b.txt", "bee"}, {"link", "->a.txt"}});
    const Tree users = {
        {".quillmere-partial", "where the temporary folder would go"},
        {".quillmere-part-a.txt", "mine"},
        {"sub/.quillmere-part-b.txt", "mine too"},
        {".quillmere-part-link", "->a.txt"},
    };
    WriteTree(DestinationRoot(), users);
    WriteTree(DestinationRoot(), {{"a.txt", "old"}});
    AddJob("beside");
    Run();
    EXPECT_EQ(table.Jobs[0].FilesFailed, 0);
    // a.txt (replacing "old"), sub/b.txt and the link.
    EXPECT_EQ(table.Jobs[0].FilesCopied, 3);
    Tree expected = ReadTree(source);
    expected.insert(users.begin(), users.end());
    // The destination is the source tree plus every one of the user's files, unchanged.
    EXPECT_EQ(ReadTree(DestinationRoot()), expected);
}

TEST_F(EngineTest, AStopDuringTheSecondOfFiveJobsEndsTheSequence) {
    WriteTree(source, {{"1", "1"}, {"2", "2"}, {"3", "3"}});
    for (int i = 1; i <= 5; ++i) {
        // Each into a folder of its own: new copies are reported as each is made.
        AddJob("job" + std::to_string(i)).Destination.Path =
            destination + "job" + std::to_string(i) + "/";
    }
    const DateTime nextRun = table.Jobs[4].NextRun;
    // The first file report after job2 starts raises the stop. That file still counts as copied,
    // and the rest of job2 and all later jobs do not run.
    observer.onFile = [&] {
        if (observer.started.size() == 2) {
            stop = true;
        }
    };
    Run();
    EXPECT_EQ(observer.started, (std::vector<std::string>{"job1", "job2"}));
    ASSERT_EQ(observer.rows.size(), 2u);
    EXPECT_EQ(observer.rows[0].Status, "備份完成");
    EXPECT_EQ(observer.rows[1].Status, "備份中斷");
    EXPECT_TRUE(Contains(observer.summaries[1], "備份執行狀態　　　：備份中斷"));
    EXPECT_TRUE(table.Jobs[1].RunCancelled);
    EXPECT_EQ(table.Jobs[1].FilesCopied, 1);
    // Jobs 3 to 5 never ran: no last run is recorded and their next run is as it was.
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_TRUE(table.Jobs[i].LastRun.IsZero());
        EXPECT_EQ(table.Jobs[i].NextRun, nextRun);
    }
    // The flag belongs to the caller: the run only reads it.
    EXPECT_TRUE(stop.load());
}

// Both jobs start within the same minute of the fixture's clock. They append to one log file in
// order, each between its own start and end markers.
TEST_F(EngineTest, TwoJobsInTheSameMinuteShareOneLogFile) {
    WriteTree(source, {{"f", "x"}});
    AddJob("first");
    AddJob("second");
    Run();
    EXPECT_EQ(LogFileCount(), 1);
    const std::string log = LogText();
    EXPECT_EQ(CountOf(log, "################### - 開始時間："), 2);
    EXPECT_EQ(CountOf(log, "################### - 完成時間："), 2);
    EXPECT_LT(log.find("備份專案名稱　　　：first"), log.find("備份專案名稱　　　：second"));
}

// Run as root, a copy keeps its source's owner and group, also in a set-group-id folder,
// which gives what is made in it the folder's group.
TEST_F(EngineTest, AsRootACopyKeepsItsOwnerAndGroup) {
    // 65534 is used below as the other user and group, and only root can give files to it.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    WriteTree(source, {{"root's", "r"}, {"nobody's", "n"}});
    ASSERT_EQ(::chown((source + "root's").c_str(), 0, 0), 0);
    ASSERT_EQ(::chown((source + "nobody's").c_str(), 65534, 65534), 0);
    // The backup folder is made set-group-id with nobody's group, and keeps it, as the source
    // folder has the same.
    std::filesystem::create_directories(destination);
    for (const std::string& folder : {destination, source}) {
        ASSERT_EQ(::chown(folder.c_str(), 0, 65534), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
    }
    AddJob("owners");
    Run();
    ASSERT_EQ(table.Jobs[0].FilesCopied, 2);
    const auto owner = [&](const char* name) {
        struct stat st {};
        EXPECT_EQ(::lstat((DestinationRoot() + "/" + name).c_str(), &st), 0);
        return std::pair<uid_t, gid_t>(st.st_uid, st.st_gid);
    };
    // The copy of the source folder has group 65534 from both the source and the set-group-id
    // folder.
    ASSERT_EQ(owner(".").second, 65534u);
    // In a set-group-id folder a new file would get the folder's group 65534. Keeping group 0
    // shows the copy sets its group from the source.
    EXPECT_EQ(owner("root's"), (std::pair<uid_t, gid_t>(0, 0)));
    EXPECT_EQ(owner("nobody's"), (std::pair<uid_t, gid_t>(65534, 65534)));
}

// The cases below need a user whom permissions stop; CI runs as root, so the run happens in
// a child process that becomes "nobody".
class UnprivilegedEngineTest : public EngineTest {
protected:
    // Runs the jobs as uid/gid 65534 (when root) and reads the results back from the job
    // file and the log, which the child wrote.
    void RunAsNobody() {
        // Under root the whole test folder is handed to 65534 first, so the child can use it.
        // Paths listed in keepOwnedByRoot are then given back to root, so the child cannot write
        // or change them.
        if (::geteuid() == 0) {
            const std::string own = "chown -R 65534:65534 '" + folder.Path() + "'";
            ASSERT_EQ(std::system(own.c_str()), 0);
            ::chmod(folder.Path().c_str(), 0755);
            for (const std::string& path : keepOwnedByRoot) {
                ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
            }
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Supplementary groups and the group ids are dropped before the user id. Once the user
            // id is 65534, the process may no longer change its groups. Exit code 90 marks a
            // failed drop.
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                 ::setresuid(65534, 65534, 65534) != 0)) {
                ::_exit(90);
            }
            Run();
            std::string counts = std::to_string(table.Jobs[0].FilesCopied) + " " +
                                 std::to_string(table.Jobs[0].FilesFailed) + " " +
                                 std::to_string(table.Jobs[0].FilesUnchanged);
            // The counts go to a file because the child's table is its own copy after fork. _exit
            // ends the child without running exit handlers or destructors belonging to the test
            // process. Code 91 marks counts that could not be written.
            const int fd = ::open((app + "/counts").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::_exit(fd >= 0 && ::write(fd, counts.data(), counts.size()) > 0 ? 0 : 91);
        }
        int status = 0;
        // ReapChild reports false when the child is not reaped, so a run that hangs fails the test
        // instead of blocking it.
        ASSERT_TRUE(testing::ReapChild(child, status)) << "the run did not end";
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        std::ifstream in(app + "/counts");
        in >> copied >> failed >> unchanged;
    }

    // -1 until the child's counts are read, so a missing or short counts file fails every
    // comparison.
    int copied = -1, failed = -1, unchanged = -1;
    std::vector<std::string> keepOwnedByRoot;
};

TEST_F(UnprivilegedEngineTest, AnUnreadableSourceFileFailsAndKeepsTheOldCopy) {
    WriteTree(source, {{"secret", "new secret"}, {"open", "o"}});
    WriteTree(DestinationRoot(), {{"secret", "old copy"}});
    // The old copy is older than the source, so the time comparison would replace it if the source
    // could be read.
    SetModified(DestinationRoot() + "/secret", 1000000000);
    ::chmod((source + "secret").c_str(), 0000);
    AddJob("unreadable", kCompareTime);
    RunAsNobody();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(ReadTree(DestinationRoot()), (Tree{{"secret", "old copy"}, {"open", "o"}}));
    // The failure is logged with the source path and the reason for the refused access. The mode
    // is restored afterwards so cleanup can read the file.
    EXPECT_TRUE(Contains(LogText(), "備份檔案 (失敗)：" + source + "secret 沒有存取權限"));
    ::chmod((source + "secret").c_str(), 0644);
}

// A folder that cannot be listed counts as one failure; it is not taken as an empty folder. The
// other folder's file is still copied.
TEST_F(UnprivilegedEngineTest, AnUnreadableFolderIsAFailureNotAnEmptyFolder) {
    WriteTree(source, {{"locked/inside", "i"}, {"free/f", "f"}});
    ::chmod((source + "locked").c_str(), 0000);
    AddJob("locked folder");
    RunAsNobody();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(copied, 1);
    EXPECT_TRUE(Contains(LogText(), "讀取資料夾 (失敗)：" + source + "locked/"));
    ::chmod((source + "locked").c_str(), 0755);
}

TEST_F(UnprivilegedEngineTest, ADestinationThatCannotBeWrittenFailsItsFiles) {
    WriteTree(source, {{"a", "a"}, {"b", "b"}});
    WriteTree(DestinationRoot(), {{"a", "old a"}});
    // Only root can set up a folder owned by another user for the child to face.
    if (::geteuid() == 0) {
        // A folder of someone else's that the run can neither write nor change.
        keepOwnedByRoot.push_back(DestinationRoot());
    } else {
        GTEST_SKIP() << "needs a folder owned by another user";
    }
    AddJob("read-only destination");
    RunAsNobody();
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(copied, 0);
    // Both files fail, and the existing copy of "a" is left as it was.
    EXPECT_EQ(ReadTree(DestinationRoot()), (Tree{{"a", "old a"}}));
}

}  // namespace
}  // namespace tessivar

namespace tessivar {
namespace {

// Runs with the current folder changed, so that a relative path would show where it lands.
class InFolder {
public:
    // Saves the current folder, switches to path, and switches back in the destructor, even when a
    // check in between fails.
    explicit InFolder(const std::string& path) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~InFolder() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

TEST_F(EngineTest, AnFtpAddressIsRefusedAndNothingIsMadeOnTheLocalDisk) {
    WriteTree(source, {{"f", "x"}});
    const std::string cwd = folder.Path() + "/cwd";
    std::filesystem::create_directories(cwd);
    const InFolder inFolder(cwd);
    struct Case {
        std::string Source, Destination;
    };
    const Case cases[] = {
        {source, "ftp://host/x/"}, {source, "FTP://host/x/"}, {"ftp://host/data/", destination}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Source + " -> " + c.Destination);
        table.Jobs.clear();
        JobRecord& job = AddJob("ftp");
        job.Source.Path = c.Source;
        job.Destination.Path = c.Destination;
        Run();
        EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
        EXPECT_EQ(table.Jobs[0].FilesCopied, 0);
        // A path taken as local would make folders under the current folder, which is cwd. It must
        // stay empty.
        EXPECT_TRUE(std::filesystem::is_empty(cwd));
        EXPECT_FALSE(std::filesystem::exists(destination));
        EXPECT_TRUE(Contains(LogText(), "不支援 FTP 位址 (失敗)："));
        EXPECT_EQ(observer.rows.back().FilesFailed, "1");
        // Told apart from a source folder that cannot be read.
        ASSERT_FALSE(observer.items.empty());
        // The item outcome is FtpRefused, not a read failure of the source folder.
        EXPECT_EQ(observer.items.back().Outcome, ItemOutcome::FtpRefused);
        // RunJob called directly with a new RunLog also reports the refusal through its FtpRefused
        // flag.
        RunLog log(app, clock);
        EXPECT_TRUE(RunJob(table.Jobs[0], Environment(log)).FtpRefused);
    }
}

// A source spelled with ".", ".." or a link is still known to contain its backup.
TEST_F(EngineTest, ASourceSpelledAnotherWayStillDoesNotWalkIntoItsBackup) {
    WriteTree(source, {{"data.txt", "d"}, {"backup/keep.txt", "k"}});
    std::filesystem::create_directory_symlink(source, folder.Path() + "/link");
    // Three spellings of the same source: with "./", through "backup/..", and through a link to
    // it.
    const std::string spellings[] = {source + "./", source + "backup/../",
                                     folder.Path() + "/link/"};
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        // Clears the copy left by the previous spelling, so each spelling starts with no copy.
        std::filesystem::remove_all(source + "backup/src");
        table.Jobs.clear();
        observer.beeps = 0;
        JobRecord& job = AddJob("inside");
        job.Source.Path = spelling;
        job.Destination.Path = source + "backup/";
        Run();
        // The copy is named after the last name in the spelling, so the link spelling gives
        // "link". Whether the backup lies inside the source is still judged on the folder itself.
        const std::string name = spelling.find("/link/") != std::string::npos ? "link" : "src";
        EXPECT_EQ(ReadTree(source + "backup/" + name),
                  (Tree{{"data.txt", "d"}, {"backup/", ""}, {"backup/keep.txt", "k"}}));
        EXPECT_EQ(observer.beeps, 1);
        EXPECT_EQ(table.Jobs[0].FilesFailed, 0);
        std::filesystem::remove_all(source + "backup/" + name);
    }
}

// A job without sub-folders leaves them out, and its log says so once: how many and why.
TEST_F(EngineTest, ARunWithoutSubFoldersSaysHowManyItLeftOut) {
    struct Case {
        const char* What;
        bool SubFolders;
        bool BackupInsideSource;
        bool LinkToFolder;
        int LeftOut;
    };
    // In every case with sub-folders off, three sub-folders are left out: one, two and three. The
    // link to a folder does not count as one, and neither does the job's own backup folder inside
    // the source.
    const Case cases[] = {
        {"sub-folders left out", false, false, false, 3},
        {"a link to a folder is no sub-folder", false, false, true, 3},
        {"the backup inside the source is not left out", false, true, false, 3},
        {"sub-folders backed up", true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Clears the whole folder, app folder and log included, so the counts below see only this
        // case's run.
        std::filesystem::remove_all(folder.Path());
        std::filesystem::create_directories(app);
        table.Jobs.clear();
        observer.items.clear();
        WriteTree(source,
                  {{"a.txt", "a"}, {"one/x.txt", "x"}, {"two/", ""}, {"three/deep/y.txt", "y"}});
        if (c.LinkToFolder) {
            std::filesystem::create_directory_symlink(source + "one", source + "link");
        }
        JobRecord& job = AddJob("flat");
        job.SubFolders = c.SubFolders;
        if (c.BackupInsideSource) {
            job.Destination.Path = source + "backup/";
        }
        Run();
        EXPECT_EQ(table.Jobs[0].FilesFailed, 0);
        const std::string log = LogText();
        // The log has the line at most once per run, carrying the total, and none when sub-folders
        // are backed up.
        EXPECT_EQ(CountOf(log, ": 略過子目錄："), c.LeftOut > 0 ? 1 : 0) << log;
        if (c.LeftOut > 0) {
            EXPECT_TRUE(
                Contains(log, ": 略過子目錄：" + std::to_string(c.LeftOut) +
                                  " 個子目錄未備份 (未勾選「備份子目錄的所有檔案與目錄」)\r\n"))
                << log;
        }
        std::vector<std::string> skipped;
        for (const ItemReport& item : observer.items) {
            if (item.Outcome == ItemOutcome::SubFolderSkipped) {
                // Each left-out folder is reported on its own, by its path relative to the source
                // with a trailing "/".
                skipped.push_back(item.SourcePath.substr(source.size()));
            }
        }
        std::sort(skipped.begin(), skipped.end());
        const std::vector<std::string> expected =
            c.LeftOut > 0 ? std::vector<std::string>{"one/", "three/", "two/"}
                          : std::vector<std::string>{};
        EXPECT_EQ(skipped, expected);
    }
}

}  // namespace
}  // namespace tessivar
