// A sync whose source, or part of it, cannot be read must delete nothing: what it cannot
// see may be exactly what keeps the copies. Root reads every folder, so the program runs as
// an unprivileged user when the suite runs as root.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "support/tree.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using testing::ReadTree;
using testing::Tree;
using testing::WriteTree;

// The source folder is taken away instead of locked.
constexpr int kMissing = -1;

TEST(UnreadableSourceTest, SyncDeletesNothingAndCountsTheFailure) {
    const bool root = ::geteuid() == 0;
    const struct {
        const char* label;
        const char* path;  // relative to the source folder; empty for the folder itself
        int mode;          // the mode that locks it, or kMissing
        std::vector<std::string> logLines;
    } cases[] = {
        {"sub-folder that cannot be opened", "docs", 0, {": 讀取資料夾 (失敗)：<src>docs/"}},
        {"sub-folder that can be listed, but whose entries cannot be read",
         "docs",
         0444,
         {": 讀取檔案 (失敗)：<src>docs/a.txt", ": 同步刪除 (略過)：<src>docs/"}},
        {"file that cannot be read", "docs/a.txt", 0, {": 備份檔案 (失敗)：<src>docs/a.txt"}},
        {"source folder that cannot be opened", "", 0, {": 讀取資料夾 (失敗)：<src>"}},
        {"missing source folder", "", kMissing, {": 讀取資料夾 (失敗)：<src>"}},
    };
    const Tree tree = {
        {"keep.txt", "kept at the top"},
        {"docs/a.txt", "first document"},
        {"docs/b.txt", "second document"},
        {"docs/inner/c.txt", "nested document"},
        {"docs/empty/", ""},
        {"other/d.txt", "another folder"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ScratchFolder scratch;
        ASSERT_FALSE(scratch.Path().empty());
        const std::string app = InstallCli(scratch.Path() + "/app");
        const std::string source = scratch.Path() + "/src/";
        const std::string destination = scratch.Path() + "/out/";
        const std::string backup = destination + "src";
        WriteJobFile(app, {SyncJob("mirror", source, destination, 0, false)});
        WriteTree(source, tree);
        fs::create_directories(destination);
        CliOptions options;
        if (root) {
            // Everything belongs to the user the program runs as, except what the fault
            // takes away from it.
            options.User = kUnprivilegedId;
            for (const std::string& path : {app, source, destination}) {
                ChownTree(path, kUnprivilegedId, kUnprivilegedId);
            }
        }

        const CliResult first = RunCli(app, {"run", "mirror"}, options);
        ASSERT_EQ(first.ExitCode, 0) << first.Description << "\n" << first.Stdout << first.Stderr;
        ASSERT_TRUE(TreeDifferences(source, backup).empty())
            << ::testing::PrintToString(TreeDifferences(source, backup));
        const Tree before = ReadTree(backup);

        const std::string locked = source + c.path;
        const bool partial = *c.path != '\0';
        // A file new in a readable folder shows that the run went on past the fault.
        if (partial) {
            WriteFileBytes(source + "other/new.txt", "added after the first run");
            if (root) {
                ::lchown((source + "other/new.txt").c_str(), kUnprivilegedId, kUnprivilegedId);
            }
        }
        if (c.mode == kMissing) {
            ASSERT_EQ(::rename(source.c_str(), (scratch.Path() + "/moved").c_str()), 0);
        } else {
            ASSERT_EQ(::chmod(locked.c_str(), static_cast<mode_t>(c.mode)), 0);
        }

        const CliResult sync = RunCli(app, {"run", "mirror"}, options);
        ASSERT_TRUE(sync.Ended);
        EXPECT_EQ(sync.ExitCode, 1) << sync.Description << "\n" << sync.Stdout << sync.Stderr;
        const auto failures = SummaryCount(sync.Stdout, kFailedLabel);
        ASSERT_TRUE(failures) << sync.Stdout;
        EXPECT_GE(*failures, 1);
        const std::string log = RunLogText(app);
        EXPECT_EQ(SummaryCount(log, kFailedLabel), failures);
        for (std::string line : c.logLines) {
            line.replace(line.find("<src>"), 5, source);
            EXPECT_TRUE(Contains(log, line)) << "no line " << line << " in\n" << log;
        }

        GrantOwnerAccess(backup);
        Tree expected = before;
        if (partial) {
            expected["other/new.txt"] = "added after the first run";
        }
        EXPECT_EQ(ReadTree(backup), expected);

        // With the source readable again, nothing separates it from its backup.
        if (partial) {
            ASSERT_EQ(::chmod(locked.c_str(), fs::is_directory(locked) ? 0755 : 0644), 0);
            EXPECT_TRUE(TreeDifferences(source, backup).empty())
                << ::testing::PrintToString(TreeDifferences(source, backup));
            const DiffResult diff = DiffTrees(source, backup);
            EXPECT_EQ(diff.Status, 0) << diff.Output;
        }
    }
}

}  // namespace
}  // namespace tessivar::torture
