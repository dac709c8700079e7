// Runs on real trees with failures arranged for chosen paths: what each failure costs, and
// that every item ends in exactly one outcome.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "platform/file_copy.h"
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

class FaultTest : public EngineTest {
protected:
    // Each case of a table starts from an empty folder, no jobs and no arranged faults.
    void StartAfresh() {
        std::filesystem::remove_all(folder.Path());
        std::filesystem::create_directories(app);
        table.Jobs.clear();
        faults.Clear();
    }

    // A first full pass, then a change to every file, so that the second pass replaces.
    void BackUpThenChange(int compareFlags) {
        WriteTree(source, {{"a.txt", "old a"}, {"sub/b.txt", "old b"}});
        AddJob("job", compareFlags);
        Run();
        ASSERT_EQ(table.Jobs[0].FilesCopied, 2);
        WriteTree(source, {{"a.txt", "new a!"}, {"sub/b.txt", "new b!"}});
        SetModified(source + "a.txt", 2000000000);
        SetModified(source + "sub/b.txt", 2000000000);
        observer.items.clear();
        observer.files.clear();
        clock.Advance(60);  // the second run's log is a file of its own
    }

    std::string SecondLog() {
        const std::string all = LogText();
        return all.substr(all.rfind("開始時間："));
    }

    std::vector<ItemReport> ItemsFor(std::string_view name) const {
        std::vector<ItemReport> found;
        for (const ItemReport& item : observer.items) {
            const std::string& path =
                item.SourcePath.empty() ? item.DestinationPath : item.SourcePath;
            if (path.size() >= name.size() &&
                path.compare(path.size() - name.size(), name.size(), name) == 0) {
                found.push_back(item);
            }
        }
        return found;
    }
};

// A replacement is renamed over the old copy after a flush; when either fails, the old
// copy stays, the file is one failure, and the log never called it copied.
TEST_F(FaultTest, AReplacementThatCannotBePlacedKeepsTheOldCopyAndIsNeverLoggedAsCopied) {
    for (const FaultPoint point : {FaultPoint::Rename, FaultPoint::Flush}) {
        SCOPED_TRACE(static_cast<int>(point));
        StartAfresh();
        BackUpThenChange(kCompareTime);
        faults.Fail(point, DestinationRoot() + "/a.txt", EIO);
        Run();

        // A failed flush fails every replacement waiting for it; a failed rename only its own.
        const bool flush = point == FaultPoint::Flush;
        const JobRecord& job = table.Jobs[0];
        EXPECT_EQ(job.FilesFailed, flush ? 2 : 1);
        EXPECT_EQ(job.FilesCopied, flush ? 0 : 1);
        EXPECT_EQ(ReadTree(DestinationRoot())["a.txt"], "old a");
        EXPECT_EQ(ReadTree(DestinationRoot())["sub/b.txt"], flush ? "old b" : "new b!");
        const std::string log = SecondLog();
        EXPECT_EQ(CountOf(log, "備份檔案 (成功)：" + source + "a.txt"), 0);
        EXPECT_EQ(CountOf(log, "備份檔案 (失敗)：" + source + "a.txt"), 1);
        const std::vector<ItemReport> a = ItemsFor("/a.txt");
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].Outcome, ItemOutcome::Failed);
        EXPECT_EQ(a[0].Error, EIO);
        EXPECT_FALSE(
            std::filesystem::exists(DestinationRoot() + "/" + FileCopier::kStagingFolderName));
    }
}

TEST_F(FaultTest, AFailedReadOrWriteFailsTheFileAndKeepsTheOldCopy) {
    struct Case {
        FaultPoint Point;
        bool OnSource;
        int Error;
    };
    const Case cases[] = {{FaultPoint::Read, true, EIO},
                          {FaultPoint::Write, false, ENOSPC},
                          {FaultPoint::Open, true, EACCES}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Point));
        StartAfresh();
        BackUpThenChange(kCompareTime);
        faults.Fail(c.Point, c.OnSource ? source + "sub/b.txt" : DestinationRoot() + "/sub/b.txt",
                    c.Error);
        Run();
        EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
        EXPECT_EQ(table.Jobs[0].FilesCopied, 1);
        EXPECT_EQ(ReadTree(DestinationRoot()),
                  (Tree{{"a.txt", "new a!"}, {"sub/", ""}, {"sub/b.txt", "old b"}}));
        const std::vector<ItemReport> b = ItemsFor("/sub/b.txt");
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].Outcome, ItemOutcome::Failed);
        EXPECT_EQ(b[0].Error, c.Error);
    }
}

// A complete copy is a copy, whatever it could not keep: counted and logged as copied (or
// restored), its line naming what did not stick. A destination that holds no permission
// bits at all is no warning, unless a read-only file thereby stays writable.
TEST_F(FaultTest, ACompleteCopyCountsAsCopiedAndItsLineNamesWhatWasNotKept) {
    struct Case {
        const char* What;
        FaultPoint Point;
        int Error;
        mode_t Mode;
        bool Restore;
        const char* Trailer;  // nullptr: a plain copied line
    };
    const Case cases[] = {
        {"times", FaultPoint::SetTimes, EPERM, 0644, false, " (未保留：修改時間)"},
        {"times on restore", FaultPoint::SetTimes, EPERM, 0644, true, " (未保留：修改時間)"},
        {"no permission bits", FaultPoint::SetMode, EPERM, 0644, false, nullptr},
        {"no chmod at all", FaultPoint::SetMode, ENOSYS, 0644, false, nullptr},
        {"not supported", FaultPoint::SetMode, EOPNOTSUPP, 0600, false, nullptr},
        {"read-only lost", FaultPoint::SetMode, EPERM, 0444, false, " (未保留：唯讀屬性)"},
        {"read-only lost on restore", FaultPoint::SetMode, ENOSYS, 0444, true,
         " (未保留：唯讀屬性)"},
        {"mode failed", FaultPoint::SetMode, EIO, 0644, false, " (未保留：權限)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        StartAfresh();
        observer.items.clear();
        WriteTree(source, {{"new.txt", "new"}, {"other.txt", "o"}});
        ::chmod((source + "new.txt").c_str(), c.Mode);
        AddJob("warn");
        std::string copied = source + "new.txt";
        if (c.Restore) {
            Run();
            ::chmod((source + "new.txt").c_str(), 0644);
            std::filesystem::remove(source + "new.txt");
            faults.Fail(c.Point, source + "new.txt", c.Error);
            clock.Advance(60);
            observer.items.clear();
            Restore(0, RestoreMode::Full);
            copied = DestinationRoot() + "/new.txt";
        } else {
            faults.Fail(c.Point, DestinationRoot() + "/new.txt", c.Error);
            Run();
        }
        const JobRecord& job = table.Jobs[0];
        EXPECT_EQ(job.FilesCopied, 2);
        EXPECT_EQ(job.FilesCopiedWithWarning, c.Trailer != nullptr ? 1 : 0);
        EXPECT_EQ(job.FilesFailed, 0);
        EXPECT_EQ(job.BytesCopied, 4);
        const std::string line =
            std::string(c.Restore ? ": 還原檔案 (成功)：" : ": 備份檔案 (成功)：") + copied +
            (c.Trailer != nullptr ? c.Trailer : "") + "\r\n";
        EXPECT_TRUE(Contains(LogText(), line)) << LogText();
        const std::vector<ItemReport> item = ItemsFor("/new.txt");
        ASSERT_EQ(item.size(), 1u);
        EXPECT_EQ(item[0].Outcome,
                  c.Trailer != nullptr ? ItemOutcome::CopiedWithWarning : ItemOutcome::Copied);
    }
}

// A failed copy's line says why where the error tells; only what may be a file in use, or
// is unknown, keeps the general hint.
TEST_F(FaultTest, AFailedCopysLineSaysWhy) {
    struct Case {
        FaultPoint Point;
        int Error;
        const char* Trailer;
    };
    const Case cases[] = {
        {FaultPoint::Rename, EINVAL, " 目的地不接受這個名稱 (含有不允許的字元或太長)"},
        {FaultPoint::Rename, ENAMETOOLONG, " 目的地不接受這個名稱 (含有不允許的字元或太長)"},
        {FaultPoint::Write, EFBIG,
         " 檔案太大，目的地的檔案系統放不下 (FAT32 的單一檔案上限為 4 GiB)"},
        {FaultPoint::Write, ENOSPC, " 目的地的磁碟空間不足"},
        {FaultPoint::Write, EDQUOT, " 目的地的磁碟空間不足"},
        {FaultPoint::Open, EACCES, " 沒有存取權限"},
        {FaultPoint::Rename, EPERM, " 沒有存取權限"},
        {FaultPoint::Open, EBUSY, " 可能正在使用中..."},
        {FaultPoint::Read, EIO, " 可能正在使用中..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        StartAfresh();
        WriteTree(source, {{"a.txt", "a"}});
        AddJob("why");
        const bool onSource = c.Point == FaultPoint::Open || c.Point == FaultPoint::Read;
        faults.Fail(c.Point, onSource ? source + "a.txt" : DestinationRoot() + "/a.txt", c.Error);
        Run();
        EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
        EXPECT_TRUE(
            Contains(LogText(), ": 備份檔案 (失敗)：" + source + "a.txt" + c.Trailer + "\r\n"))
            << LogText();
    }
}

// A source that cannot be opened is tried once more after a wait, unless the error
// cannot pass.
TEST_F(FaultTest, ASourceThatCannotBeOpenedIsTriedOnceMoreAfterAWait) {
    struct Case {
        int Error;
        int Times;
        int Waits;
        bool Copied;
    };
    const Case cases[] = {
        {EBUSY, 1, 1, true},     // passes: the second attempt copies
        {EBUSY, -1, 1, false},   // does not pass: one wait, then a failure
        {ENOENT, -1, 0, false},  // cannot pass: no wait
        {EACCES, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        StartAfresh();
        WriteTree(source, {{"busy.txt", "b"}});
        faults.Fail(FaultPoint::Open, source + "busy.txt", c.Error, c.Times);
        int waits = 0;
        retryWait = [&] {
            ++waits;
            return true;
        };
        AddJob("retry");
        Run();
        EXPECT_EQ(waits, c.Waits);
        EXPECT_EQ(faults.Reached(FaultPoint::Open, source + "busy.txt"), c.Waits + 1);
        EXPECT_EQ(table.Jobs[0].FilesCopied, c.Copied ? 1 : 0);
        EXPECT_EQ(table.Jobs[0].FilesFailed, c.Copied ? 0 : 1);
    }
}

TEST_F(FaultTest, AStopDuringTheRetryWaitEndsTheRun) {
    WriteTree(source, {{"busy.txt", "b"}, {"z.txt", "z"}});
    faults.Fail(FaultPoint::Open, source + "busy.txt", EBUSY);
    retryWait = [&] {
        stop = true;
        return false;
    };
    AddJob("stopped").Filter = "busy.txt";
    Run();
    EXPECT_EQ(table.Jobs[0].FilesFailed, 1);  // the copy that could not be opened
    EXPECT_TRUE(table.Jobs[0].RunCancelled);
    EXPECT_EQ(observer.rows[0].Status, "備份中斷");
}

// When the backup lies inside the source, each folder's sub-folders are listed again after
// its files are done; a folder that cannot be listed then is a failure, not a folder
// without sub-folders.
TEST_F(FaultTest, AFolderThatCannotBeListedAgainIsAFailure) {
    WriteTree(source, {{"top/file.txt", "f"}, {"top/child/deep.txt", "d"}});
    JobRecord& job = AddJob("relist");
    job.Destination.Path = source + "backup/";
    faults.Fail(FaultPoint::List, source + "top/", EIO, -1, 1);
    Run();
    EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
    EXPECT_EQ(table.Jobs[0].FilesCopied, 1);
    EXPECT_TRUE(Contains(LogText(), "讀取資料夾 (失敗)：" + source + "top/"));
    EXPECT_EQ(faults.Reached(FaultPoint::List, source + "top/"), 2);
}

TEST_F(FaultTest, ADestinationFolderThatCannotBeOpenedFailsItsFilesAndWalksOn) {
    WriteTree(source, {{"locked/a.txt", "a"}, {"locked/b.txt", "b"}, {"locked/inner/c.txt", "c"}});
    WriteTree(DestinationRoot(), {{"locked/", ""}});
    faults.Fail(FaultPoint::Open, DestinationRoot() + "/locked/", EACCES);
    AddJob("locked");
    Run();
    const JobRecord& job = table.Jobs[0];
    EXPECT_EQ(job.FilesFailed, 3);  // the folder and its two files
    EXPECT_EQ(job.FilesCopied, 1);  // inner/c.txt
    EXPECT_EQ(ReadTree(DestinationRoot() + "/locked/inner"), (Tree{{"c.txt", "c"}}));
    const std::string log = LogText();
    EXPECT_TRUE(Contains(log, "備份檔案 (失敗)：" + source + "locked/a.txt"));
    EXPECT_TRUE(Contains(log, "備份檔案 (失敗)：" + source + "locked/b.txt"));
}

// Every item ends in exactly one outcome, and the log holds one line for it.
TEST_F(FaultTest, EveryItemEndsInOneOutcome) {
    WriteTree(source, {{"same.txt", "same"}, {"changed.txt", "old"}, {"sub/x.txt", "x"}});
    WriteTree(DestinationRoot(), {{"gone.txt", "g"}, {"gone/", ""}, {"gone/inside.txt", "i"}});
    JobRecord& job = AddJob("mixed", kCompareTime);
    job.SyncMode = true;
    Run();
    WriteTree(source, {{"changed.txt", "new!"}, {"new.txt", "n"}});
    SetModified(source + "changed.txt", 2000000000);
    ASSERT_EQ(::mkfifo((source + "fifo").c_str(), 0600), 0);
    WriteTree(DestinationRoot(), {{"stale.txt", "s"}});
    observer.items.clear();
    clock.Advance(60);
    Run();

    std::multiset<std::pair<std::string, ItemOutcome>> outcomes;
    for (const ItemReport& item : observer.items) {
        const std::string& path = item.SourcePath.empty() ? item.DestinationPath : item.SourcePath;
        outcomes.emplace(path.substr(folder.Path().size()), item.Outcome);
    }
    const std::multiset<std::pair<std::string, ItemOutcome>> expected = {
        {"/src/same.txt", ItemOutcome::Unchanged},  {"/src/changed.txt", ItemOutcome::Copied},
        {"/src/new.txt", ItemOutcome::Copied},      {"/src/sub/x.txt", ItemOutcome::Unchanged},
        {"/src/fifo", ItemOutcome::SkippedSpecial}, {"/out/src/stale.txt", ItemOutcome::Deleted},
    };
    EXPECT_EQ(outcomes, expected);
    const std::string log = SecondLog();
    EXPECT_EQ(CountOf(log, "備份檔案 (成功)："), 2);
    EXPECT_EQ(CountOf(log, "比對檔案 (成功)："), 2);
    EXPECT_EQ(CountOf(log, "刪除檔案 (成功)：stale.txt"), 1);
}

TEST_F(FaultTest, TheSnapshotFollowsTheRunAndHoldsItsEnd) {
    WriteTree(source, {{"1.txt", "1"}, {"2.txt", "22"}});
    AddJob("watched");
    std::vector<ProgressState> seen;
    observer.onFile = [&] { seen.push_back(progress.Read()); };
    Run();
    ASSERT_EQ(seen.size(), 2u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].Running);
        EXPECT_EQ(seen[i].JobName, "watched");
        EXPECT_EQ(seen[i].Stats.FilesCopied, static_cast<int>(i + 1));
        EXPECT_TRUE(Contains(seen[i].DestinationLabel, "備份目標 (成功)：" + DestinationRoot()));
    }
    EXPECT_TRUE(Contains(seen[0].FreeSpaceCaption, "目標容量剩餘："));
    const ProgressState end = progress.Read();
    EXPECT_FALSE(end.Running);
    EXPECT_EQ(end.Stats.FilesCopied, 2);
    EXPECT_EQ(end.Stats.BytesCopied, 3);
}

// Done means on the disk: a run flushes each file system it wrote once, whatever it
// wrote there, and a run that wrote nothing pays for no flush.
TEST_F(FaultTest, ARunFlushesTheDestinationOnceOnlyWhenItWroteThere) {
    struct Case {
        const char* What;
        std::function<void()> Change;
        int Flushes;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, 0},
        {"a changed file",
         [&] {
             WriteTree(source, {{"sub/b.txt", "new b!"}});
             SetModified(source + "sub/b.txt", 2000000000);
         },
         1},
        {"a new file",
         [&] {
             WriteTree(source, {{"sub/c.txt", "c"}});
         },
         1},
        {"a new empty folder",
         [&] {
             WriteTree(source, {{"empty/", ""}});
         },
         1},
        {"a removal only", [&] { std::filesystem::remove(source + "a.txt"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        StartAfresh();
        WriteTree(source, {{"a.txt", "a"}, {"sub/b.txt", "b"}});
        AddJob("flushed", kCompareTime).SyncMode = true;
        faults.Fail(FaultPoint::Flush, DestinationRoot(), EIO, 0);  // counts, never fails
        Run();
        ASSERT_EQ(faults.Reached(FaultPoint::Flush, DestinationRoot()), 1);
        c.Change();
        clock.Advance(60);
        Run();
        EXPECT_EQ(faults.Reached(FaultPoint::Flush, DestinationRoot()), 1 + c.Flushes);
        EXPECT_EQ(table.Jobs[0].FilesFailed, 0);
    }
}

// A flush that fails makes the run a failure: one line naming the folder and the reason,
// written before the summary, and one failure counted in it.
TEST_F(FaultTest, AFailedFinalFlushFailsTheRunBeforeItsSummary) {
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "backup");
        StartAfresh();
        observer.items.clear();
        WriteTree(source, {{"a.txt", "a"}, {"sub/b.txt", "b"}});
        AddJob("unflushed");
        std::string target = DestinationRoot() + "/";
        if (restore) {
            Run();
            std::filesystem::remove(source + "a.txt");
            clock.Advance(60);
            target = source;
            faults.Fail(FaultPoint::Flush, target, EIO);
            Restore(0, RestoreMode::Size);
        } else {
            faults.Fail(FaultPoint::Flush, target, EIO);
            Run();
        }
        EXPECT_EQ(table.Jobs[0].FilesFailed, 1);
        const std::string log = LogText();
        const std::string line = ": 寫入磁碟 (失敗)：" + target +
                                 " 複製的檔案未能確實寫入磁碟，可能並不完整 (輸入/輸出錯誤)\r\n";
        EXPECT_EQ(CountOf(log, line), 1) << log;
        const std::size_t summary = log.rfind(restore ? "還原失敗檔案總計" : "備份失敗檔案總計");
        ASSERT_NE(summary, std::string::npos);
        EXPECT_LT(log.find(line), summary);
        EXPECT_TRUE(Contains(log.substr(summary, log.find("\r\n", summary) - summary), "1"));
        const std::vector<ItemReport> flush = ItemsFor(restore ? "/src/" : "/out/src/");
        ASSERT_EQ(flush.size(), 1u);
        EXPECT_EQ(flush[0].Outcome, ItemOutcome::Failed);
        EXPECT_EQ(flush[0].Error, EIO);
    }
}

// A destination that refuses a change says so on the line, never that the item may be in
// use: a folder that cannot be made gives its reason, and so do the files that then cannot
// be copied into it, and a sync's removal that is refused.
TEST_F(FaultTest, ARefusingDestinationSaysWhyOnEveryLine) {
    struct Case {
        const char* What;
        FaultPoint Point;
        const char* Where;  // below the destination root
        int Error;
        std::vector<std::string> Lines;  // <src> and <dst> stand for the roots
    };
    const Case cases[] = {
        {"folder without permission",
         FaultPoint::MakeFolder,
         "/sub",
         EACCES,
         {": 建立資料夾 (失敗)：<dst>/sub/ 沒有存取權限",
          ": 備份檔案 (失敗)：<src>sub/b.txt 沒有存取權限"}},
        {"folder not permitted",
         FaultPoint::MakeFolder,
         "/sub",
         EPERM,
         {": 建立資料夾 (失敗)：<dst>/sub/ 沒有存取權限"}},
        {"read-only file system",
         FaultPoint::MakeFolder,
         "/sub",
         EROFS,
         {": 建立資料夾 (失敗)：<dst>/sub/ 目的地是唯讀的",
          ": 備份檔案 (失敗)：<src>sub/b.txt 目的地是唯讀的"}},
        {"the root on a read-only file system",
         FaultPoint::MakeFolder,
         "",
         EROFS,
         {": 建立資料夾 (失敗)：<dst>/ 目的地是唯讀的",
          ": 備份檔案 (失敗)：<src>a.txt 目的地是唯讀的",
          ": 備份檔案 (失敗)：<src>sub/b.txt 目的地是唯讀的"}},
        {"a folder's other failure",
         FaultPoint::MakeFolder,
         "/sub",
         EIO,
         {": 建立資料夾 (失敗)：<dst>/sub/ 輸入/輸出錯誤"}},
        {"a refused removal",
         FaultPoint::Remove,
         "/stale.txt",
         EROFS,
         {": 刪除檔案 (失敗)：stale.txt 目的地是唯讀的"}},
        {"a refused folder removal",
         FaultPoint::Remove,
         "/stale/",
         EACCES,
         {": 刪除目錄 (失敗)：<dst>/stale/ 沒有存取權限"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        StartAfresh();
        WriteTree(source, {{"a.txt", "a"}, {"sub/b.txt", "b"}});
        if (c.Point == FaultPoint::Remove) {
            WriteTree(DestinationRoot(), {{"stale.txt", "s"}, {"stale/", ""}});
        }
        AddJob("refused").SyncMode = true;
        faults.Fail(c.Point, DestinationRoot() + c.Where, c.Error);
        Run();
        const std::string log = LogText();
        for (std::string line : c.Lines) {
            if (const std::size_t root = line.find('<'); root != std::string::npos) {
                line.replace(root, 5,
                             line.compare(root, 5, "<src>") == 0 ? source : DestinationRoot());
            }
            EXPECT_EQ(CountOf(log, line + "\r\n"), 1) << line << "\n" << log;
        }
        if (c.Error != EIO) {
            EXPECT_FALSE(Contains(log, "正在使用中")) << log;
        }
    }
}

// A file that grows while it is copied is a copy with a warning that says so, and its
// copy keeps the times read before, so that the next run copies it again.
TEST_F(FaultTest, AFileThatChangesWhileItIsCopiedIsNamedAndCopiedAgainNextRun) {
    WriteTree(source, {{"mailbox", "first letter\n"}, {"quiet.txt", "q"}});
    SetModified(source + "mailbox", 1700000000);
    const std::string mailbox = source + "mailbox";
    faults.OnReach(FaultPoint::Read, mailbox,
                   [&] { std::ofstream(mailbox, std::ios::app) << "second letter\n"; });
    AddJob("growing", kCompareTime | kCompareSize);
    Run();
    const JobRecord& job = table.Jobs[0];
    EXPECT_EQ(job.FilesCopied, 2);
    EXPECT_EQ(job.FilesCopiedWithWarning, 1);
    EXPECT_EQ(job.FilesFailed, 0);
    EXPECT_EQ(CountOf(LogText(), ": 備份檔案 (成功)：" + mailbox + " (複製時檔案正在變更)\r\n"), 1)
        << LogText();
    const std::vector<ItemReport> item = ItemsFor("/mailbox");
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item[0].Outcome, ItemOutcome::CopiedWithWarning);
    EXPECT_EQ(ReadTree(DestinationRoot())["mailbox"], "first letter\n");

    // The next run sees the copy differ and takes the file whole; quiet.txt stays.
    faults.Clear();
    observer.items.clear();
    clock.Advance(60);
    Run();
    EXPECT_EQ(table.Jobs[0].FilesCopied, 1);
    EXPECT_EQ(table.Jobs[0].FilesCopiedWithWarning, 0);
    EXPECT_EQ(ReadTree(DestinationRoot())["mailbox"], "first letter\nsecond letter\n");
}

}  // namespace
}  // namespace tessivar
