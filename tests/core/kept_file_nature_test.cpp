// A copy keeps what a file is beyond its bytes: the holes of a sparse file (disk images,
// container layers) stay holes, and the user's tags and the access lists of files and
// folders come along in backups and restores, or the line says they did not.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content_compare.h"
#include "platform/file_copy.h"
#include "platform/folder_scan.h"
#include "support/engine_fixture.h"
#include "support/file_nature.h"
#include "support/text_search.h"

namespace tessivar {
namespace {

using testing::AccessList;
using testing::AllocatedBytes;
using testing::Attribute;
using testing::Contains;
using testing::EngineTest;
using testing::kMiB;
using testing::MakeSparse;
using testing::Piece;
using testing::ReadAt;
using testing::SetAttribute;
using testing::SetModified;
using testing::SizeOf;
using testing::WriteTree;

class KeptNatureTest : public EngineTest {
protected:
    void SetUp() override {
        // The test needs a file system with user attributes and access lists, as ext4 has.
        const std::string probe = folder.Path() + "/probe";
        WriteTree(folder.Path(), {{"probe", "p"}});
        if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0 ||
            ::setxattr(probe.c_str(), "system.posix_acl_access", AccessList(4321).data(),
                       AccessList(4321).size(), 0) != 0) {
            GTEST_SKIP() << "the temporary folder holds no user attributes or access lists";
        }
        std::filesystem::remove(probe);
    }

    std::string Backup(const std::string& relative) const {
        return DestinationRoot() + "/" + relative;
    }
};

// A sparse file with data at the start, the middle and the end, one that ends in a hole,
// and one of only holes (a fresh 20 GiB disk image).
struct SparseCase {
    const char* Name;
    std::int64_t Size;
    std::vector<Piece> Pieces;
};

const std::vector<SparseCase>& SparseCases() {
    static const std::vector<SparseCase> cases = {
        {"spread.img",
         64 * kMiB,
         {{0, std::string(65536, 's')},
          {32 * kMiB + 5, std::string(70000, 'm')},
          {64 * kMiB - 3000, std::string(3000, 'e')}}},
        {"trailing-hole.img", 48 * kMiB, {{0, std::string(100000, 'h')}}},
        {"only-holes.img", 20LL * 1024 * kMiB, {}},
    };
    return cases;
}

// The copy holds the same bytes and occupies about what its source occupies.
void ExpectSameSparseFile(const std::string& original, const std::string& copy,
                          const SparseCase& c) {
    SCOPED_TRACE(copy);
    EXPECT_EQ(SizeOf(copy), c.Size);
    EXPECT_NEAR(static_cast<double>(AllocatedBytes(copy)),
                static_cast<double>(AllocatedBytes(original)), static_cast<double>(kMiB));
    if (c.Size <= 64 * kMiB) {
        EXPECT_TRUE(ReadAt(copy, 0, static_cast<std::size_t>(c.Size)) ==
                    ReadAt(original, 0, static_cast<std::size_t>(c.Size)));
    } else {
        // Too large to read here: a file of holes only has no data anywhere.
        const int fd = ::open(copy.c_str(), O_RDONLY);
        errno = 0;
        EXPECT_EQ(::lseek(fd, 0, SEEK_DATA), -1);
        EXPECT_EQ(errno, ENXIO);
        ::close(fd);
    }
}

TEST_F(KeptNatureTest, HolesStayHolesInBackupReplacementAndRestore) {
    for (const SparseCase& c : SparseCases()) {
        MakeSparse(source + c.Name, c.Size, c.Pieces);
        SetModified(source + c.Name, 1700000000);
    }
    WriteTree(source, {{"dense.txt", "no holes here"}});
    AddJob("images", 3);
    Run();
    ASSERT_EQ(stats.FilesFailed, 0);
    for (const SparseCase& c : SparseCases()) {
        ExpectSameSparseFile(source + c.Name, Backup(c.Name), c);
    }
    EXPECT_EQ(ReadAt(Backup("dense.txt"), 0, 100), "no holes here");

    // The image changed: its replacement keeps the holes too, also the new data's.
    SparseCase changed = SparseCases()[0];
    changed.Pieces.push_back({16 * kMiB, std::string(4096, 'n')});
    MakeSparse(source + changed.Name, changed.Size, changed.Pieces);
    SetModified(source + changed.Name, 1800000000);
    clock.Advance(60);
    Run();
    ASSERT_EQ(stats.FilesFailed, 0);
    EXPECT_EQ(stats.FilesCopied, 1);
    ExpectSameSparseFile(source + changed.Name, Backup(changed.Name), changed);

    // Restored over nothing: the images come back as sparse as their backups.
    for (const SparseCase& c : SparseCases()) {
        std::filesystem::remove(source + c.Name);
    }
    clock.Advance(60);
    Restore(0, RestoreMode::Full);
    ASSERT_EQ(stats.FilesFailed, 0);
    ExpectSameSparseFile(Backup(changed.Name), source + changed.Name, changed);
    for (const SparseCase& c : SparseCases()) {
        if (std::string_view(c.Name) != changed.Name) {
            ExpectSameSparseFile(Backup(c.Name), source + c.Name, c);
        }
    }
}

// Progress runs over the whole size in 64 KiB blocks: the holes count as done, also the
// one the file ends in.
TEST_F(KeptNatureTest, ProgressCountsTheHolesAsDone) {
    struct Recorder final : CopyProgress {
        void OnCopyProgress(std::int64_t blocksDone, std::int64_t blockMaximum,
                            std::int64_t bytesDone, std::int64_t totalBytes) override {
            EXPECT_GE(blocksDone, lastBlocks);
            EXPECT_EQ(totalBytes, 40 * kMiB);
            lastBlocks = blocksDone;
            maximum = blockMaximum;
            lastBytes = bytesDone;
        }
        std::int64_t lastBlocks = 0;
        std::int64_t maximum = 0;
        std::int64_t lastBytes = 0;
    } recorder;
    MakeSparse(source + "disk.img", 40 * kMiB, {{20 * kMiB, std::string(1000, 'd')}});
    std::filesystem::create_directories(destination);
    const UniqueFd from(OpenFolderPath(source));
    const SharedFd to = std::make_shared<const UniqueFd>(OpenFolderPath(destination));
    EntryStat stat;
    ASSERT_EQ(StatAt(from.Get(), "disk.img", stat), 0);
    FileCopier copier(stop, nullptr);
    const CopyResult result =
        copier.CopyFileChunked(from.Get(), "disk.img", stat, to, "disk.img", false,
                               source + "disk.img", destination + "disk.img", recorder);
    ASSERT_FALSE(result.Failed) << result.Error;
    // As for a file without holes: every full block done, of the full blocks plus one.
    EXPECT_EQ(recorder.maximum, 40 * 16 + 1);
    EXPECT_EQ(recorder.lastBlocks, 40 * 16);
    EXPECT_EQ(recorder.lastBytes, 40 * kMiB);
}

const std::string kTags = "user.xdg.tags";
const std::string kComment = "user.xdg.comment";
const std::string kAccess = "system.posix_acl_access";
const std::string kDefaultAccess = "system.posix_acl_default";

// A tagged file with an access list, a folder with a comment and both access lists, a
// plain file, and an attribute of the system's own that no copy touches.
void WriteTaggedTree(const std::string& root) {
    WriteTree(root, {{"tagged.txt", "tagged"}, {"project/notes.txt", "n"}, {"plain.txt", "p"}});
    SetAttribute(root + "tagged.txt", kTags, "red,work");
    SetAttribute(root + "tagged.txt", "user.baloo.rating", "5");
    SetAttribute(root + "tagged.txt", kAccess, AccessList(1234));
    SetAttribute(root + "tagged.txt", "trusted.tessivar-test", "system's");
    SetAttribute(root + "project", kComment, "the big one");
    SetAttribute(root + "project", kAccess, AccessList(1234));
    SetAttribute(root + "project", kDefaultAccess, AccessList(5678));
}

TEST_F(KeptNatureTest, TagsAndAccessListsComeAlongInBackupAndRestore) {
    WriteTaggedTree(source);
    AddJob("tags", 3);
    Run();
    ASSERT_EQ(stats.FilesFailed, 0);
    EXPECT_EQ(stats.FilesCopiedWithWarning, 0);
    struct Expected {
        const char* Path;
        const std::string& Name;
    };
    const Expected kept[] = {{"tagged.txt", kTags},   {"tagged.txt", "user.baloo.rating"},
                             {"tagged.txt", kAccess}, {"project", kComment},
                             {"project", kAccess},    {"project", kDefaultAccess}};
    for (const Expected& e : kept) {
        SCOPED_TRACE(std::string(e.Path) + " " + e.Name);
        EXPECT_EQ(Attribute(Backup(e.Path), e.Name), Attribute(source + e.Path, e.Name));
        EXPECT_NE(Attribute(Backup(e.Path), e.Name), "<none>");
    }
    EXPECT_EQ(Attribute(Backup("tagged.txt"), "trusted.tessivar-test"), "<none>");
    // A file made in a folder with a default access list inherits one; its source has none.
    EXPECT_EQ(Attribute(Backup("project/notes.txt"), kAccess),
              Attribute(source + "project/notes.txt", kAccess));
    EXPECT_EQ(Attribute(Backup("plain.txt"), kAccess), "<none>");

    // A folder's tag removed at the source goes from its backup at the next pass.
    ASSERT_EQ(::removexattr((source + "project").c_str(), kComment.c_str()), 0);
    clock.Advance(60);
    Run();
    EXPECT_EQ(Attribute(Backup("project"), kComment), "<none>");
    EXPECT_EQ(Attribute(Backup("project"), kDefaultAccess),
              Attribute(source + "project", kDefaultAccess));

    // Restored after the tags were lost: they come back.
    SetAttribute(source + "project", kComment, "the big one");
    clock.Advance(60);
    Run();
    std::filesystem::remove_all(source);
    std::filesystem::create_directories(source);
    clock.Advance(60);
    Restore(0, RestoreMode::Full);
    ASSERT_EQ(stats.FilesFailed, 0);
    for (const Expected& e : kept) {
        SCOPED_TRACE(std::string("restored ") + e.Path + " " + e.Name);
        EXPECT_EQ(Attribute(source + e.Path, e.Name), Attribute(Backup(e.Path), e.Name));
        EXPECT_NE(Attribute(source + e.Path, e.Name), "<none>");
    }
}

// Where the destination refuses attributes, the copy still counts as copied and its line
// names what was not kept; a file without attributes has nothing to lose.
TEST_F(KeptNatureTest, RefusedAttributesAreNamedAndTheCopyStillCounts) {
    struct Case {
        const char* What;
        int Error;
        bool Restore;
    };
    const Case cases[] = {
        {"not supported", EOPNOTSUPP, false},
        {"not permitted", EPERM, false},
        {"not supported on restore", ENOTSUP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::filesystem::remove_all(folder.Path() + "/src");
        std::filesystem::remove_all(folder.Path() + "/out");
        std::filesystem::remove_all(app + "/Log");
        table.Jobs.clear();
        faults.Clear();
        WriteTaggedTree(source);
        AddJob("refused");
        std::string root = DestinationRoot() + "/";
        std::string named = source;
        if (c.Restore) {
            Run();
            std::filesystem::remove_all(source);
            std::filesystem::create_directories(source);
            root = source;
            named = DestinationRoot() + "/";
        }
        for (const char* path : {"tagged.txt", "plain.txt", "project/notes.txt", "project"}) {
            faults.Fail(FaultPoint::SetAttributes, root + path, c.Error);
        }
        clock.Advance(60);
        if (c.Restore) {
            Restore(0, RestoreMode::Full);
        } else {
            Run();
        }
        EXPECT_EQ(stats.FilesCopied, 3);
        EXPECT_EQ(stats.FilesFailed, 0);
        EXPECT_EQ(stats.FilesCopiedWithWarning, 1);
        const std::string log = LogText();
        const std::string fileLine =
            std::string(c.Restore ? ": 還原檔案 (成功)：" : ": 備份檔案 (成功)：") + named +
            "tagged.txt (未保留：延伸屬性)\r\n";
        const std::string folderLine =
            std::string(c.Restore ? ": 還原資料夾 (成功)：" : ": 備份資料夾 (成功)：") + named +
            "project/ (未保留：延伸屬性)\r\n";
        EXPECT_TRUE(Contains(log, fileLine)) << log;
        EXPECT_TRUE(Contains(log, folderLine)) << log;
        EXPECT_FALSE(Contains(log, "plain.txt (未保留")) << log;
        EXPECT_FALSE(Contains(log, "notes.txt (未保留")) << log;
    }
}

// A comparison reads only where either file holds data, and finds every difference there.
TEST(ContentComparerTest, ComparesSparseFilesByTheirDataRegions) {
    struct Case {
        const char* What;
        std::int64_t Size;
        std::vector<Piece> First;
        std::vector<Piece> Second;
        ContentVerdict Verdict;
    };
    const std::string zeros(70000, '\0');
    const Case cases[] = {
        {"same layout", 8 * kMiB, {{kMiB, "abc"}}, {{kMiB, "abc"}}, ContentVerdict::Same},
        {"zeros written against a hole", 8 * kMiB, {{3 * kMiB, zeros}}, {}, ContentVerdict::Same},
        {"data only in the first", 8 * kMiB, {{5 * kMiB, "x"}}, {}, ContentVerdict::Different},
        {"data only in the second", 8 * kMiB, {}, {{7 * kMiB, "y"}}, ContentVerdict::Different},
        {"other data behind a shared region",
         8 * kMiB,
         {{kMiB, "same"}, {6 * kMiB, "one"}},
         {{kMiB, "same"}, {6 * kMiB + 4096, "two"}},
         ContentVerdict::Different},
        {"a byte at the very end",
         8 * kMiB,
         {{8 * kMiB - 1, "a"}},
         {{8 * kMiB - 1, "b"}},
         ContentVerdict::Different},
        {"holes only on both sides", 8 * kMiB, {}, {}, ContentVerdict::Same},
    };
    testing::TempFolder folder;
    ContentComparer comparer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        MakeSparse(folder.Path() + "/first", c.Size, c.First);
        MakeSparse(folder.Path() + "/second", c.Size, c.Second);
        const UniqueFd root(::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY));
        EXPECT_EQ(comparer.Compare(root.Get(), "first", root.Get(), "second").Verdict, c.Verdict);
        EXPECT_EQ(comparer.Compare(root.Get(), "second", root.Get(), "first").Verdict, c.Verdict);
    }
}

}  // namespace
}  // namespace tessivar
