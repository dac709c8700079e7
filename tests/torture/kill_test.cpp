// quillmere-cli killed with SIGKILL at many moments of full and incremental runs that
// replace older copies. Every file of the source exists in a few versions whose contents
// the test can make again, so that a copy under its final name must be exactly the source's
// version or the one the backup held before the run; a copy torn between two versions, or
// cut short, matches neither.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/cp950.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;
constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kLargeSizes[] = {8 * kMiB, 10 * kMiB, 12 * kMiB, 16 * kMiB};
constexpr int kSmallFilesAddedPerRound = 10;
// Kill moments per kind of run, spread evenly over its undisturbed duration.
constexpr int kMomentsPerKind = 12;
constexpr int kWantedKills = 2 * kMomentsPerKind;
constexpr int kRequiredKills = 20;
constexpr int kMaxRounds = 40;
constexpr std::int64_t kFirstModified = 1'600'000'000;

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
    return hash;
}

struct TrackedFile {
    std::string Path;  // relative to the source folder
    bool Large = false;
    std::int64_t LargeSize = 0;
    int SourceVersion = 1;
    // The version the backup holds under the final name; none while it holds no copy.
    std::optional<int> BackupVersion;
    // Size and hash of the content of every version written.
    std::map<int, std::pair<std::size_t, std::size_t>> Fingerprints;

    std::int64_t Size(int version) const {
        if (Large) {
            return LargeSize + (version % 4) * 4099;
        }
        return 1 + static_cast<std::int64_t>((NameHash(Path) + version * 7919ULL) % 6000);
    }

    // A header naming the file and its version, then bytes that depend on both throughout.
    std::string Content(int version) const {
        const std::int64_t size = Size(version);
        std::string bytes = Path + " version " + std::to_string(version) + "\n";
        bytes.resize(static_cast<std::size_t>(size), '\0');
        const std::uint64_t seed = NameHash(Path) * 1000003ULL + static_cast<unsigned>(version);
        for (std::size_t at = std::min<std::size_t>(bytes.size(), 64); at < bytes.size(); at += 8) {
            const std::uint64_t word = Mix(seed + at);
            std::memcpy(bytes.data() + at, &word, std::min<std::size_t>(8, bytes.size() - at));
        }
        return bytes;
    }
};

class KillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.Path().empty());
        InstallCli(app_);
        WriteJobFile(app_, {BackupJob("full", source_, destination_, 0),
                            BackupJob("inc", source_, destination_, 3)});
        for (int folder = 0; folder < kFolders; ++folder) {
            for (int file = 0; file < kFilesPerFolder; ++file) {
                Track(
                    "folder-" + std::to_string(folder) + "/small-" + std::to_string(file) + ".dat",
                    0);
            }
        }
        for (const std::int64_t size : kLargeSizes) {
            Track("large-" + std::to_string(size / kMiB) + ".bin", size);
        }
    }

    void Track(const std::string& path, std::int64_t largeSize) {
        TrackedFile file;
        file.Path = path;
        file.Large = largeSize > 0;
        file.LargeSize = largeSize;
        files_.push_back(file);
        WriteVersion(files_.back(), 1);
    }

    void WriteVersion(TrackedFile& file, int version) {
        const std::string path = source_ + file.Path;
        fs::create_directories(fs::path(path).parent_path());
        const std::string content = file.Content(version);
        WriteFileBytes(path, content);
        file.Fingerprints[version] = {content.size(), std::hash<std::string>()(content)};
        // Ten seconds a version: the time comparison of an incremental run sees each change.
        SetFileTime(path, kFirstModified + version * 10);
        file.SourceVersion = version;
    }

    // Makes the source newer than the backup: a quarter of the small files, a large file
    // every other round, and a folder of new files.
    void Change(int round) {
        for (std::size_t i = 0; i < files_.size(); ++i) {
            TrackedFile& file = files_[i];
            if (!file.Large && (i + static_cast<std::size_t>(round)) % 4 == 0) {
                WriteVersion(file, file.SourceVersion + 1);
            }
        }
        if (round % 2 == 0) {
            int large = 0;
            for (TrackedFile& file : files_) {
                if (file.Large && large++ == (round / 2) % 4) {
                    WriteVersion(file, file.SourceVersion + 1);
                }
            }
        }
        for (int i = 0; i < kSmallFilesAddedPerRound; ++i) {
            Track(
                "added/round-" + std::to_string(round + 100) + "/new-" + std::to_string(i) + ".dat",
                0);
        }
    }

    // Every file under its final name in the backup is the source's version or the one the
    // backup held before; every older copy is still there. Records what the backup holds.
    void CheckBackupAfterKill(const std::string& moment) {
        SCOPED_TRACE(moment);
        std::map<std::string, TrackedFile*> byPath;
        for (TrackedFile& file : files_) {
            byPath[file.Path] = &file;
        }
        std::map<std::string, bool> seen;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(backup_, error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (IsTemporaryName(name)) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_directory()) {
                continue;
            }
            const std::string relative = it->path().lexically_relative(backup_).string();
            const auto found = byPath.find(relative);
            if (found == byPath.end()) {
                ADD_FAILURE() << "the backup holds a file the source never had: " << relative;
                continue;
            }
            TrackedFile& file = *found->second;
            seen[relative] = true;
            const std::string bytes = ReadFileBytes(it->path().string());
            const std::size_t hash = std::hash<std::string>()(bytes);
            const auto holds = [&](int version) {
                const auto& [size, expected] = file.Fingerprints.at(version);
                return bytes.size() == size && hash == expected;
            };
            if (holds(file.SourceVersion)) {
                file.BackupVersion = file.SourceVersion;
            } else if (!file.BackupVersion || !holds(*file.BackupVersion)) {
                ADD_FAILURE() << relative << " (" << bytes.size()
                              << " bytes) is neither the source's version " << file.SourceVersion
                              << " nor the backup's earlier "
                              << (file.BackupVersion
                                      ? "version " + std::to_string(*file.BackupVersion)
                                      : std::string("absence"));
            }
        }
        ASSERT_FALSE(error) << error.message();
        for (const TrackedFile& file : files_) {
            if (file.BackupVersion && seen.count(file.Path) == 0) {
                ADD_FAILURE() << "the older copy of " << file.Path << " is gone";
            }
        }
    }

    // The size of every run log, to tell a run's own lines from earlier ones.
    std::map<std::string, std::size_t> LogSizes() const {
        std::map<std::string, std::size_t> sizes;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(app_ + "/Log", error)) {
            if (entry.path().extension() == ".Txt") {
                sizes[entry.path().string()] = ReadFileBytes(entry.path().string()).size();
            }
        }
        return sizes;
    }

    // Every file that the killed run's lines call copied holds the source's version under
    // its final name: a copy is logged only once it is in place.
    void CheckLoggedCopiesArrived(const std::string& moment,
                                  const std::map<std::string, std::size_t>& before) {
        SCOPED_TRACE(moment);
        std::map<std::string, const TrackedFile*> byPath;
        for (const TrackedFile& file : files_) {
            byPath[file.Path] = &file;
        }
        const std::string marker = "備份檔案 (成功)：" + source_;
        for (const auto& [path, size] : LogSizes()) {
            const auto old = before.find(path);
            const std::size_t from = old == before.end() ? 0 : old->second;
            const std::string text = DecodeCp950(ReadFileBytes(path).substr(std::min(from, size)));
            for (std::size_t at = text.find(marker); at != std::string::npos;
                 at = text.find(marker, at + 1)) {
                const std::size_t start = at + marker.size();
                const std::size_t end = text.find('\r', start);
                if (end == std::string::npos) {
                    break;  // the line the kill cut off while it was being written
                }
                const std::string relative = text.substr(start, end - start);
                const auto found = byPath.find(relative);
                ASSERT_NE(found, byPath.end()) << relative;
                EXPECT_EQ(found->second->BackupVersion, found->second->SourceVersion)
                    << relative << " is logged as copied but its copy is not in place";
            }
        }
    }

    // The job file still loads with both jobs, and the log index with a row for every run
    // that came to its end; a run killed after it wrote the index, as it was ending, has
    // its row too.
    void CheckProgramFiles(bool lastRunKilled = false) {
        const auto jobs = LoadJobs(app_);
        ASSERT_TRUE(jobs) << "the job file does not load";
        ASSERT_EQ(jobs->size(), 2u) << "jobs lost from the job file";
        EXPECT_EQ((*jobs)[0].Name, "full");
        EXPECT_EQ((*jobs)[1].Name, "inc");
        for (const LoadedJob& job : *jobs) {
            EXPECT_EQ(job.Source, source_);
            EXPECT_EQ(job.Destination, destination_);
        }
        const auto rows = ReadLogIndexFile(app_);
        ASSERT_TRUE(rows) << "the log index cannot be read or is not code page 950";
        const auto expected = static_cast<std::size_t>(completedRuns_);
        if (lastRunKilled && rows->size() == expected + 1) {
            ++completedRuns_;
        } else {
            EXPECT_EQ(rows->size(), expected) << "the log index lost rows";
        }
        for (const LogRow& row : *rows) {
            EXPECT_TRUE(row.JobName == "full" || row.JobName == "inc") << row.JobName;
        }
        LogList list;
        LoadLog(list, app_);
        EXPECT_EQ(list.Rows.size(), rows->size());
    }

    // A run left alone: it clears what killed runs left and makes the backup equal the source.
    milliseconds UndisturbedRun(const std::string& job) {
        SCOPED_TRACE("undisturbed run of " + job);
        const auto start = Clock::now();
        const CliResult result = RunCli(app_, {"run", job});
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        EXPECT_EQ(result.ExitCode, 0) << result.Description << "\n"
                                      << result.Stdout << result.Stderr;
        ++completedRuns_;
        const std::vector<std::string> leftovers = TemporaryLeftovers(destination_);
        EXPECT_TRUE(leftovers.empty()) << "left behind: " << ::testing::PrintToString(leftovers);
        const std::vector<std::string> differences = TreeDifferences(source_, backup_);
        EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
        const DiffResult diff = DiffTrees(source_, backup_);
        EXPECT_EQ(diff.Status, 0) << diff.Output;
        for (TrackedFile& file : files_) {
            file.BackupVersion = file.SourceVersion;
        }
        CheckProgramFiles();
        return took;
    }

    ScratchFolder scratch_;
    std::string app_ = scratch_.Path() + "/app";
    std::string source_ = scratch_.Path() + "/src/";
    std::string destination_ = scratch_.Path() + "/out/";
    std::string backup_ = destination_ + "src";
    std::vector<TrackedFile> files_;
    int completedRuns_ = 0;
};

TEST_F(KillTest, KilledRunsLeaveOnlyCompleteCopiesAndTheNextRunFinishesTheBackup) {
    UndisturbedRun("full");
    ASSERT_FALSE(HasFailure());
    // The durations the kill moments are spread over, measured first on a full run over an
    // older backup and an incremental run with a round's changes. A run that ends before its
    // moment replaces the estimate of its kind, and the moment is tried again.
    struct Kind {
        const char* Job;
        milliseconds Duration;
        int Step = 0;  // the next of the kind's kill moments
    };
    Change(-2);
    Kind full{"full", UndisturbedRun("full")};
    Change(-1);
    Kind incremental{"inc", UndisturbedRun("inc")};
    ASSERT_FALSE(HasFailure());

    int kills = 0;
    int round = 0;
    for (; round < kMaxRounds && kills < kWantedKills && !HasFailure(); ++round) {
        Kind& kind = round % 2 == 0 ? full : incremental;
        Change(round);
        const auto delay = std::chrono::duration_cast<milliseconds>(
            kind.Duration * (kind.Step % kMomentsPerKind + 0.5) / kMomentsPerKind);
        const std::string moment = std::string("run of ") + kind.Job + " killed after " +
                                   std::to_string(delay.count()) + " ms of " +
                                   std::to_string(kind.Duration.count()) + " ms";

        const std::map<std::string, std::size_t> logsBefore = LogSizes();
        const auto start = Clock::now();
        CliProcess process(app_, {"run", kind.Job});
        ASSERT_TRUE(process.Started());
        if (process.Wait(delay)) {
            kind.Duration = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        } else {
            process.Kill();
        }
        const bool killed = process.EndSignal() == SIGKILL;
        if (killed) {
            ++kills;
            ++kind.Step;
        } else {
            // The run came to its end before the moment: it must have ended well.
            EXPECT_EQ(process.ExitCode(), 0) << moment << ": " << process.Describe() << "\n"
                                             << process.Stdout() << process.Stderr();
            ++completedRuns_;
        }
        CheckBackupAfterKill(moment);
        CheckLoggedCopiesArrived(moment, logsBefore);
        CheckProgramFiles(killed);
        if (round % 4 == 3) {
            UndisturbedRun("inc");
        }
    }
    std::printf("%d kills in %d rounds; the last full run took %lld ms, incremental %lld ms\n",
                kills, round, static_cast<long long>(full.Duration.count()),
                static_cast<long long>(incremental.Duration.count()));
    EXPECT_GE(kills, kRequiredKills) << "too few runs were still going when their kill came";
    UndisturbedRun("inc");
    Change(kMaxRounds);
    UndisturbedRun("full");
}

// A destination folder on another file system than the backup's root (a tmpfs mounted
// there): the copier cannot use its staging folder for it and puts its temporary copies
// beside their targets, where a killed run leaves them.
class KillBesideTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.Path().empty());
        if (const std::string why = nested_.Mount(backup_ + "/nested", "128m"); !why.empty()) {
            GTEST_SKIP() << "the destination folder on a file system of its own is a tmpfs: "
                         << why;
        }
        InstallCli(app_);
        WriteJobFile(app_, {BackupJob("full", source_, destination_, 0)});
        fs::create_directories(source_ + "nested");
        WriteFileBytes(source_ + "top.txt", "top");
        // Sparse: costs nothing to make, and its copy takes long enough to be caught.
        WriteFileBytes(source_ + "nested/large.bin", "head");
        fs::resize_file(source_ + "nested/large.bin", 64 * kMiB);
    }

    void TearDown() override { nested_.Unmount(); }

    // The copier's temporary file beside its target, once it holds data.
    bool CopyInProgress() const {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(backup_ + "/nested", error)) {
            std::error_code sizeError;
            if (IsTemporaryName(entry.path().filename().string()) &&
                entry.file_size(sizeError) > 0) {
                return true;
            }
        }
        return false;
    }

    ScratchFolder scratch_;
    std::string app_ = scratch_.Path() + "/app";
    std::string source_ = scratch_.Path() + "/src/";
    std::string destination_ = scratch_.Path() + "/out/";
    std::string backup_ = destination_ + "src";
    TmpfsMount nested_;
};

TEST_F(KillBesideTargetTest, TheNextRunLeavesNoTemporaryFileBehind) {
    bool caught = false;
    // A run that finishes before the test sees its copy is tried again.
    for (int attempt = 0; attempt < 3 && !caught; ++attempt) {
        RemoveTree(backup_ + "/nested/large.bin");
        CliProcess process(app_, {"run", "full"});
        ASSERT_TRUE(process.Started());
        const auto deadline = Clock::now() + kRunTimeout;
        while (!process.Wait(milliseconds(1)) && Clock::now() < deadline) {
            if (CopyInProgress()) {
                process.Kill();
                caught = process.EndSignal() == SIGKILL;
                break;
            }
        }
    }
    ASSERT_TRUE(caught) << "no run was seen copying into the folder on the other file system";
    const std::string copy = ReadFileBytes(backup_ + "/nested/large.bin");
    EXPECT_TRUE(copy.empty() || copy == ReadFileBytes(source_ + "nested/large.bin"))
        << "an incomplete copy under its final name";

    const CliResult next = RunCli(app_, {"run", "full"});
    EXPECT_EQ(next.ExitCode, 0) << next.Description << "\n" << next.Stdout << next.Stderr;
    EXPECT_TRUE(TemporaryLeftovers(destination_).empty())
        << "left behind: " << ::testing::PrintToString(TemporaryLeftovers(destination_));
    EXPECT_TRUE(TreeDifferences(source_, backup_).empty())
        << ::testing::PrintToString(TreeDifferences(source_, backup_));
}

}  // namespace
}  // namespace tessivar::torture
