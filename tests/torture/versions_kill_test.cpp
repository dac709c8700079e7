// quillmere-cli killed with SIGKILL during runs of a job that keeps versions. Whatever the
// moment: a folder a killed run was making is never listed as a version, every listed
// version is a whole tree of the source as some run saw it, no earlier version loses a
// byte, and the next undisturbed run finishes a version that matches the source.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "engine/version_record.h"
#include "torture/torture_support.h"

namespace tessivar::torture {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 60;
constexpr std::int64_t kLargeSize = 24 * 1024 * 1024;
constexpr int kWantedKills = 6;
constexpr int kMaxRounds = 30;

// Relative path → content hash and size: what a tree holds, to compare trees of different
// moments without keeping them.
using Fingerprint = std::map<std::string, std::pair<std::size_t, std::size_t>>;

Fingerprint FingerprintOf(const std::string& root) {
    Fingerprint print;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->is_regular_file()) {
            const std::string content = ReadFileBytes(it->path().string());
            print[fs::relative(it->path(), root).string()] = {content.size(),
                                                              std::hash<std::string>()(content)};
        }
    }
    return print;
}

class VersionsKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallCli(app_);
        for (int folder = 0; folder < kFolders; ++folder) {
            for (int file = 0; file < kFilesPerFolder; ++file) {
                Write("f" + std::to_string(folder) + "/s" + std::to_string(file), 0, 300 + file);
            }
        }
        Write("large-a.bin", 0, kLargeSize);
        Write("large-b.bin", 0, kLargeSize);
        // Seconds in the name: each run is a version of its own.
        const CliResult add = RunCli(app_, {"add", "v", "--source", source_, "--destination",
                                            out_ + "<yyyy>-<mm>-<dd>-<hh>-<nn>-<ss>/", "--mode",
                                            "incremental", "--sub-folders", "--versions", "on"});
        ASSERT_EQ(add.ExitCode, 0) << add.Stderr;
        const std::optional<std::vector<LoadedJob>> jobs = LoadJobs(app_);
        ASSERT_TRUE(jobs && jobs->size() == 1);
        const std::string list = RunCli(app_, {"list", "--json"}).Stdout;
        job_.StableId = list.substr(list.find("\"job_id\":\"") + 10, 32);
        job_.Source.Path = source_;
        job_.Destination.Path = out_ + "<yyyy>-<mm>-<dd>-<hh>-<nn>-<ss>/";
    }

    // A file of the round: its bytes depend on the path and the round throughout.
    void Write(const std::string& path, int round, std::int64_t size) {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        const std::size_t seed = std::hash<std::string>()(path) + static_cast<std::size_t>(round);
        for (std::size_t at = 0; at < bytes.size(); at += 64) {
            bytes[at] = static_cast<char>((seed >> (at % 48)) + at);
        }
        const std::string full = source_ + path;
        fs::create_directories(fs::path(full).parent_path());
        WriteFileBytes(full, path + " round " + std::to_string(round) + "\n" + bytes);
        SetFileTime(full, 1'600'000'000 + round * 10);
    }

    // A third of the small files and one large file change; the source as it then is.
    Fingerprint Change(int round) {
        for (int folder = 0; folder < kFolders; ++folder) {
            for (int file = round % 3; file < kFilesPerFolder; file += 3) {
                Write("f" + std::to_string(folder) + "/s" + std::to_string(file), round,
                      300 + file);
            }
        }
        Write(round % 2 == 0 ? "large-a.bin" : "large-b.bin", round, kLargeSize);
        return FingerprintOf(source_);
    }

    // Every listed version is one of the source's states; the ones checked before are as
    // they were. Returns the listed folders.
    void CheckVersions(const std::set<Fingerprint>& states,
                       std::map<std::string, Fingerprint>& known) {
        for (const ListedVersion& version : ListVersions(job_)) {
            SCOPED_TRACE(version.Folder);
            ASSERT_TRUE(version.Record) << "a version without its record";
            EXPECT_NE(version.Record->Status, VersionStatus::Building);
            EXPECT_EQ(version.Folder.find(".quillmere-building"), std::string::npos);
            EXPECT_TRUE(TemporaryLeftovers(version.Folder).empty());
            const Fingerprint print = FingerprintOf(version.Folder);
            EXPECT_EQ(states.count(print), 1u) << "a version that matches no state of the source";
            const auto [it, added] = known.emplace(version.Folder, print);
            EXPECT_TRUE(added || it->second == print) << "an earlier version changed";
        }
    }

    ScratchFolder scratch_;
    std::string app_ = scratch_.Path() + "/app";
    std::string source_ = scratch_.Path() + "/src/";
    std::string out_ = scratch_.Path() + "/out/";
    JobRecord job_;
};

TEST_F(VersionsKillTest, AKilledRunNeverLeavesAVersionThatIsNotWholeAndTheNextFinishesIt) {
    ASSERT_FALSE(job_.StableId.empty());
    std::set<Fingerprint> states = {FingerprintOf(source_)};
    std::map<std::string, Fingerprint> known;
    // Kill moments are spread over the duration of an undisturbed run; a run that ends
    // before its moment shortens that estimate, and the moment is tried again.
    const auto first = std::chrono::steady_clock::now();
    ASSERT_EQ(RunCli(app_, {"run", "v"}).ExitCode, 0);
    auto duration =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - first);
    CheckVersions(states, known);
    ASSERT_EQ(known.size(), 1u);

    int kills = 0;
    bool resumed = false;
    for (int round = 1; round <= kMaxRounds && kills < kWantedKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        states.insert(Change(round));
        // A new second: the run makes a version of its own.
        std::this_thread::sleep_for(milliseconds(1000));
        {
            const auto delay =
                std::chrono::duration_cast<milliseconds>(duration * (kills % 5 + 0.5) / 5);
            const auto start = std::chrono::steady_clock::now();
            CliProcess run(app_, {"run", "v"});
            ASSERT_TRUE(run.Started());
            if (run.Wait(delay)) {
                duration = std::chrono::duration_cast<milliseconds>(
                    std::chrono::steady_clock::now() - start);
            } else {
                run.Kill();
            }
            kills += run.EndSignal() == SIGKILL ? 1 : 0;
        }
        resumed = resumed || !UnfinishedVersions(job_).empty();
        CheckVersions(states, known);
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_EQ(kills, kWantedKills) << "too few runs were still going when killed";
    EXPECT_TRUE(resumed) << "no kill left a version unfinished";

    std::this_thread::sleep_for(milliseconds(1000));
    const CliResult last = RunCli(app_, {"run", "v"});
    EXPECT_EQ(last.ExitCode, 0) << last.Stderr;
    EXPECT_TRUE(UnfinishedVersions(job_).empty());
    CheckVersions(states, known);
    const std::vector<ListedVersion> versions = ListVersions(job_);
    ASSERT_FALSE(versions.empty());
    EXPECT_EQ(FingerprintOf(versions.front().Folder), FingerprintOf(source_));
    EXPECT_EQ(versions.front().Record->Status, VersionStatus::Complete);
}

}  // namespace
}  // namespace tessivar::torture
