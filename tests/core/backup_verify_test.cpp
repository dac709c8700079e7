/*
 * Tests backup verification by writing a source tree, backing it up with a real job run, changing
 * the backup or the source, then calling VerifyBackup and checking the verdicts it reports. The
 * VerifyTest fixture builds the tree and runs the job, and RecordingVerifySink turns each
 * non-identical verdict into a short line relative to its root. VerifyDamageTest is parameterised
 * by DamageCase, whose Damage callback runs after the backup and before verification. The damage
 * tests also check that both trees read the same before and after verifying. Other tests cover
 * filters, a job without sub-folders, injected read faults and the written log.
 */
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backup_verify.h"
#include "engine/verify_report.h"
#include "support/engine_fixture.h"
#include "support/text_search.h"

namespace tessivar {
namespace {

using testing::Contains;
using testing::EngineTest;
using testing::ReadTree;
using testing::SetModified;
using testing::Tree;
using testing::WriteTree;
namespace fs = std::filesystem;

// Gives the first word of each sink line; the trailing "?" is reached only for a value outside the
// listed enumerators, since the switch has no default.
const char* OutcomeName(VerifyOutcome outcome) {
    switch (outcome) {
        case VerifyOutcome::Identical:
            return "identical";
        case VerifyOutcome::Missing:
            return "missing";
        case VerifyOutcome::Extra:
            return "extra";
        case VerifyOutcome::Differing:
            return "differing";
        case VerifyOutcome::Unreadable:
            return "unreadable";
    }
    return "?";
}

// Each suffix starts with a space so it can follow the path directly; None yields nothing, so
// "missing sub/c.txt" ends at the path.
const char* DifferenceName(VerifyDifference difference) {
    switch (difference) {
        case VerifyDifference::None:
            return "";
        case VerifyDifference::Kind:
            return " (kind)";
        case VerifyDifference::Size:
            return " (size)";
        case VerifyDifference::Time:
            return " (time)";
        case VerifyDifference::Content:
            return " (content)";
        case VerifyDifference::LinkTarget:
            return " (link target)";
        case VerifyDifference::Attributes:
            return " (attributes)";
    }
    return "?";
}

// Every verdict but "identical" as one line: "missing sub/c.txt", "differing a.txt (time)";
// a folder's path ends in "/", an unreadable backup item is marked "[backup]".
struct RecordingVerifySink final : VerifySink {
    // The roots are kept so OnItem can strip them and the expected lines stay short and relative.
    RecordingVerifySink(std::string sourceRoot, std::string backupRoot)
        : source(std::move(sourceRoot)), backup(std::move(backupRoot)) {}

    void OnItem(const VerifyItem& item) override {
        // Identical items are only counted, so the test can check this count against
        // result.Counts.Identical.
        if (item.Outcome == VerifyOutcome::Identical) {
            ++identical;
            return;
        }
        // An item without a source path exists only in the backup, so the backup root is stripped
        // instead; for example "<backup>sub/new.txt" becomes "sub/new.txt".
        const bool fromBackup = item.SourcePath.empty();
        std::string path(item.Path());
        path.erase(0, (fromBackup ? backup : source).size());
        // A root folder strips to an empty path and becomes "/", which gives lines such as
        // "missing /" and "unreadable / [backup]".
        if (item.Folder && (path.empty() || path.back() != '/')) {
            path += '/';
        }
        std::string line =
            std::string(OutcomeName(item.Outcome)) + " " + path + DifferenceName(item.Difference);
        // The marker tells apart a failed read of the copy from one of the source, since both
        // leave the same relative path.
        if (item.Outcome == VerifyOutcome::Unreadable && item.BackupSide) {
            line += " [backup]";
        }
        lines.push_back(line);
    }

    std::string source;
    std::string backup;
    std::vector<std::string> lines;
    int identical = 0;
};

class VerifyTest : public EngineTest {
protected:
    // The source tree, backed up by a real run of a job that walks sub-folders.
    void BackUp(const Tree& tree, const std::string& filter = "*.*", bool exclude = false,
                bool subFolders = true) {
        WriteTree(source, tree);
        // Fixed times give a.txt and b.dat known starting values; b.dat also gets a half-second
        // fraction, so time comparison must cope with sub-second parts.
        SetModified(source + "a.txt", 1700000000);
        SetModified(source + "b.dat", 1700000100, 500000000);
        JobRecord& job = AddJob("docs");
        job.Filter = filter;
        job.ExcludeFilter = exclude;
        job.SubFolders = subFolders;
        Run();
        // A failed file would leave the backup incomplete, and the verdicts would then not come
        // from the damage alone.
        ASSERT_EQ(stats.FilesFailed, 0);
    }

    VerifyResult Verify(bool content, RecordingVerifySink& sink) {
        // Passing the fixture's fault list lets WhatCannotBeReadIsCountedAndNamed inject read
        // errors; content selects byte-by-byte comparison.
        return VerifyBackup(table.Jobs[0], VerifyOptions{content, &faults}, clock, stop, &sink);
    }

    RecordingVerifySink Sink() const { return RecordingVerifySink(source, backup); }

    // The copy's modification time set to its source's, link or file.
    void SameTimeAsSource(const std::string& relative) {
        // lstat reads a link's own time rather than its target's, so this also works for "link";
        // nanoseconds are carried over as well.
        struct stat st {};
        ASSERT_EQ(::lstat((source + relative).c_str(), &st), 0);
        SetModified(backup + relative, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    }

    // The trailing "/" lets "backup + relative" form paths and lets the sink strip the root
    // without leaving a leading slash.
    const std::string backup = DestinationRoot() + "/";
    // The tree mixes a link, an empty folder and a name that is not UTF-8, so each kind passes
    // through both the run and the verification.
    const Tree tree_ = {
        {"a.txt", "alpha"},
        {"b.dat", "0123456789"},
        {"sub/c.txt", "gamma"},
        {"sub/deeper/d.txt", "delta"},
        {"link", "->a.txt"},
        {"empty/", ""},
        {std::string("bad\xFFname.txt"), "not UTF-8"},
    };
};

TEST_F(VerifyTest, AFreshBackupMatchesWithAndWithoutContent) {
    BackUp(tree_);
    // The FIFO is created after the run; the empty line list shows that a source FIFO is not
    // reported as missing.
    ASSERT_EQ(::mkfifo((source + "pipe").c_str(), 0600), 0);  // never opened, never copied
    for (const bool content : {false, true}) {
        RecordingVerifySink sink = Sink();
        const VerifyResult result = Verify(content, sink);
        EXPECT_TRUE(result.Matches()) << ::testing::PrintToString(sink.lines);
        EXPECT_EQ(sink.lines, std::vector<std::string>());
        // Six files: a.txt, b.dat, sub/c.txt, sub/deeper/d.txt, link and the non-UTF-8 name;
        // folders are not counted, nor is the FIFO.
        EXPECT_EQ(result.Counts.FilesCompared, 6);
        EXPECT_EQ(result.Counts.Identical, 6);
        // The reported folder has no trailing slash, unlike the fixture's backup string.
        EXPECT_EQ(result.BackupFolder, DestinationRoot());
    }
}

// Declared ahead because DamageCase's callback takes a VerifyDamageTest before that class is
// defined.
class VerifyDamageTest;

// Expected holds the sink lines in report order; an empty list means the backup must match.
struct DamageCase {
    const char* Name;
    bool Content;
    // Changes the backup (or the source) after the run.
    std::function<void(VerifyDamageTest&)> Damage;
    std::vector<std::string> Expected;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.Name;
}

// The public using-declarations below expose VerifyTest's protected members, so the lambdas in the
// case table can reach them.
class VerifyDamageTest : public VerifyTest, public ::testing::WithParamInterface<DamageCase> {
public:
    // WriteTree takes a root plus relative entries, so the path is split into its folder and its
    // file name.
    void Write(const std::string& path, const std::string& bytes) {
        WriteTree(fs::path(path).parent_path().string(),
                  {{fs::path(path).filename().string(), bytes}});
    }
    // Shifts only the backup copy's time by whole seconds, keeping its nanoseconds; the lstat
    // result is not checked.
    void Touch(const std::string& relative, int seconds) {
        struct stat st {};
        ::lstat((backup + relative).c_str(), &st);
        SetModified(backup + relative, st.st_mtim.tv_sec + seconds, st.st_mtim.tv_nsec);
    }
    // A tag given to one side only, as a file manager gives it.
    void Tag(const std::string& path) {
        // Length 4 is "blue" without a terminator; flags 0 create the attribute or replace it.
        ASSERT_EQ(::setxattr(path.c_str(), "user.xdg.tags", "blue", 4, 0), 0) << path;
    }
    using VerifyTest::backup;
    using VerifyTest::SameTimeAsSource;
    using VerifyTest::source;
};

TEST_P(VerifyDamageTest, FindsWhatDiffersAndNothingElse) {
    const DamageCase& c = GetParam();
    BackUp(tree_);
    c.Damage(*this);
    // The snapshots are taken after the damage, so only changes made by verification itself would
    // fail the last two checks.
    const Tree sourceBefore = ReadTree(source);
    const Tree backupBefore = ReadTree(backup);

    RecordingVerifySink sink = Sink();
    const VerifyResult result = Verify(c.Content, sink);
    EXPECT_EQ(sink.lines, c.Expected);
    // Matches() must be true exactly when no line was reported.
    EXPECT_EQ(result.Matches(), c.Expected.empty());
    const VerifyCounts& n = result.Counts;
    // Each non-identical verdict yields one line, so the four counts must add up to the number of
    // expected lines.
    EXPECT_EQ(n.Missing + n.Extra + n.Differing + n.Unreadable,
              static_cast<std::int64_t>(c.Expected.size()));
    EXPECT_EQ(n.Identical, sink.identical);
    // Verifying reads only.
    EXPECT_EQ(ReadTree(source), sourceBefore);
    EXPECT_EQ(ReadTree(backup), backupBefore);
}

// The expected lines show that a missing folder is listed before its files, that an extra folder
// is reported alone without its contents, that a one-second time difference is tolerated but two
// seconds are not, and that a changed byte or a tag shows only when content is compared.
INSTANTIATE_TEST_SUITE_P(
    Damage, VerifyDamageTest,
    ::testing::Values(
        DamageCase{"MissingFile",
                   false,
                   [](VerifyDamageTest& t) { fs::remove(t.backup + "sub/c.txt"); },
                   {"missing sub/c.txt"}},
        DamageCase{"ExtraFile",
                   false,
                   [](VerifyDamageTest& t) { t.Write(t.backup + "sub/new.txt", "n"); },
                   {"extra sub/new.txt"}},
        DamageCase{"ExtraFifoIsNeverOpened",
                   true,
                   [](VerifyDamageTest& t) { ::mkfifo((t.backup + "pipe").c_str(), 0600); },
                   {"extra pipe"}},
        DamageCase{"MissingFolderAndItsFiles",
                   false,
                   [](VerifyDamageTest& t) { fs::remove_all(t.backup + "sub"); },
                   {"missing sub/", "missing sub/c.txt", "missing sub/deeper/d.txt"}},
        DamageCase{
            "MissingBackup",
            false,
            [](VerifyDamageTest& t) { fs::remove_all(t.backup); },
            {"missing /", "missing a.txt", "missing b.dat", std::string("missing bad\xFFname.txt"),
             "missing link", "missing sub/c.txt", "missing sub/deeper/d.txt"}},
        DamageCase{"ExtraFolder",
                   false,
                   [](VerifyDamageTest& t) { t.Write(t.backup + "more/x.txt", "x"); },
                   {"extra more/"}},
        DamageCase{"OtherSize",
                   false,
                   [](VerifyDamageTest& t) { t.Write(t.backup + "b.dat", "01234567890"); },
                   {"differing b.dat (size)"}},
        DamageCase{"TimeTwoSecondsOff",
                   false,
                   [](VerifyDamageTest& t) { t.Touch("a.txt", 2); },
                   {"differing a.txt (time)"}},
        DamageCase{"TimeOneSecondOffIsTheSame",
                   false,
                   [](VerifyDamageTest& t) { t.Touch("a.txt", 1); },
                   {}},
        DamageCase{"ByteChangedSizeAndTimeKeptWithoutContent",
                   false,
                   [](VerifyDamageTest& t) {
                       // Ten bytes as before, so the size stays the same; the source's time is
                       // then restored because writing the file changed it.
                       t.Write(t.backup + "b.dat", "012345678X");
                       t.SameTimeAsSource("b.dat");
                   },
                   {}},
        DamageCase{"ByteChangedSizeAndTimeKept",
                   true,
                   [](VerifyDamageTest& t) {
                       t.Write(t.backup + "b.dat", "012345678X");
                       t.SameTimeAsSource("b.dat");
                   },
                   {"differing b.dat (content)"}},
        DamageCase{"TagOfTheCopyWithoutContent",
                   false,
                   [](VerifyDamageTest& t) { t.Tag(t.backup + "a.txt"); },
                   {}},
        DamageCase{"TagOfTheCopy",
                   true,
                   [](VerifyDamageTest& t) { t.Tag(t.backup + "a.txt"); },
                   {"differing a.txt (attributes)"}},
        DamageCase{"TagOfTheSource",
                   true,
                   [](VerifyDamageTest& t) { t.Tag(t.source + "sub/c.txt"); },
                   {"differing sub/c.txt (attributes)"}},
        DamageCase{"LinkTarget",
                   true,
                   [](VerifyDamageTest& t) {
                       // The link is recreated with another target and given the source link's
                       // time, so only its target differs.
                       fs::remove(t.backup + "link");
                       fs::create_symlink("b.txt", t.backup + "link");
                       t.SameTimeAsSource("link");
                   },
                   {"differing link (link target)"}},
        DamageCase{"FileBecameAFolder",
                   true,
                   [](VerifyDamageTest& t) {
                       // The kind differs while the name stays the same, so the verdict is
                       // "(kind)" rather than a missing and an extra entry.
                       fs::remove(t.backup + "a.txt");
                       fs::create_directory(t.backup + "a.txt");
                   },
                   {"differing a.txt (kind)"}},
        DamageCase{"FolderBecameAFile",
                   false,
                   [](VerifyDamageTest& t) {
                       // The folder is replaced by a file of the same name; only "missing empty/"
                       // is expected, with no separate extra entry for the file.
                       fs::remove_all(t.backup + "empty");
                       t.Write(t.backup + "empty", "");
                   },
                   {"missing empty/"}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.Name; });

TEST_F(VerifyTest, OnlyWhatTheFilterTakesCounts) {
    struct Case {
        const char* Filter;
        bool Exclude;
        std::vector<std::string> Expected;
    };
    // "*.TXT;*.dat" expects the same lines as "*.txt", so patterns match regardless of case and
    // ";" separates them; b.dat is present in both trees either way.
    const std::vector<Case> cases = {
        // extra.txt and gone.txt count; extra.log is not the filter's.
        {"*.txt", false, {"extra extra.txt", "missing gone.txt"}},
        {"*.TXT;*.dat", false, {"extra extra.txt", "missing gone.txt"}},
        // The exclude list takes everything but *.txt: c.log was backed up.
        {"*.txt", true, {"missing c.log", "extra extra.log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Filter);
        // Both trees and the job list are reset so each case gets a fresh backup and table.Jobs[0]
        // is this case's job.
        fs::remove_all(folder.Path() + "/src");
        fs::remove_all(folder.Path() + "/out");
        table.Jobs.clear();
        BackUp({{"a.txt", "alpha"}, {"b.dat", "0123456789"}, {"gone.txt", "g"}, {"c.log", "l"}},
               c.Filter, c.Exclude);
        // With exclude "*.txt", c.log and b.dat are backed up: removing c.log gives "missing
        // c.log", extra.log is extra, and extra.txt and gone.txt are outside the filter.
        fs::remove(backup + "gone.txt");
        WriteTree(backup, {{"extra.txt", "e"}, {"extra.log", "e"}});
        // Not missing where the filter does not take it.
        fs::remove(backup + "c.log");
        RecordingVerifySink sink = Sink();
        Verify(true, sink);
        EXPECT_EQ(sink.lines, c.Expected);
    }
}

TEST_F(VerifyTest, WithoutSubFoldersOnlyTheTopFolderCounts) {
    // Four files are compared (a.txt, b.dat, link and the non-UTF-8 name); "sub", "empty" and the
    // added "other" folder are not reported.
    BackUp(tree_, "*.*", false, false);
    ASSERT_FALSE(fs::exists(backup + "sub"));
    WriteTree(backup, {{"other/x.txt", "x"}});
    RecordingVerifySink sink = Sink();
    const VerifyResult result = Verify(true, sink);
    EXPECT_EQ(sink.lines, std::vector<std::string>());
    EXPECT_EQ(result.Counts.FilesCompared, 4);
}

TEST_F(VerifyTest, WhatCannotBeReadIsCountedAndNamed) {
    struct Case {
        FaultPoint Point;
        std::string Path;
        std::vector<std::string> Expected;
    };
    BackUp(tree_);
    const std::vector<Case> cases = {
        {FaultPoint::Read, source + "a.txt", {"unreadable a.txt"}},
        {FaultPoint::Read, backup + "b.dat", {"unreadable b.dat [backup]"}},
        // A folder that cannot be read counts once; nothing in it is compared.
        {FaultPoint::List, source + "sub/", {"unreadable sub/"}},
        {FaultPoint::Open, backup + "sub/deeper/", {"unreadable sub/deeper/ [backup]"}},
        {FaultPoint::List, backup, {"unreadable / [backup]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        // Clearing keeps exactly one fault active per case, so each case expects one unreadable
        // line.
        faults.Clear();
        faults.Fail(c.Point, c.Path, EIO);
        RecordingVerifySink sink = Sink();
        const VerifyResult result = Verify(true, sink);
        EXPECT_EQ(sink.lines, c.Expected);
        // A folder that cannot be listed or opened still counts as one unreadable item, not one
        // per entry inside it.
        EXPECT_EQ(result.Counts.Unreadable, 1);
        EXPECT_FALSE(result.Matches());
    }
}

TEST_F(VerifyTest, TheLogNamesEachDifferenceBesideTheRunLog) {
    BackUp(tree_);
    fs::remove(backup + "sub/c.txt");
    WriteTree(backup, {{"new.txt", "n"}});
    {
        // The verification log is opened with its own prefix, so it sits beside the run log
        // written by BackUp instead of appending to it.
        RunLog log(app, clock, std::string(kVerifyLogPrefix));
        log.Open();
        VerifyLog lines(log);
        // Only the content flag is set in the options, so no fault list is passed here.
        const VerifyResult result = VerifyBackup(table.Jobs[0], {true}, clock, stop, &lines);
        WriteVerifySummary("docs", result, log);
        log.Close();
        EXPECT_EQ(log.Path(), app + "/Log/驗證2026年03月05日10時00分.Txt");
    }
    // One file comes from the backup run and one from this verification.
    EXPECT_EQ(LogFileCount(), 2);  // the run's and the verification's
    const std::string text = LogText();
    // Log lines use full paths: a missing item is named by its source path and an extra item by
    // its backup path.
    EXPECT_TRUE(Contains(text, std::string(verify_text::kMissing) + source + "sub/c.txt"));
    EXPECT_TRUE(Contains(text, std::string(verify_text::kExtra) + backup + "new.txt"));
    // The summary lines end in "\r\n", so the comparison includes the line ending.
    EXPECT_TRUE(Contains(text, "缺少檔案總計　　　：1\r\n"));
    EXPECT_TRUE(Contains(text, "多出檔案總計　　　：1\r\n"));
    EXPECT_TRUE(Contains(text, "驗證結果　　　　　：備份與來源不同"));
}

}  // namespace
}  // namespace tessivar
