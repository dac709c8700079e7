// Failures that a test arranges for chosen paths: the open, read, write, rename, flush or
// listing of one path fails with a chosen errno, or an action of the test's own runs there.
// The engine asks the plan it was handed (none in a real run) at each of those points, so
// that a test can drive the paths that real disks reach only rarely: a failed rename after
// a complete copy, a flush error, a source that opens on the second attempt, a folder that
// lists once and then no more, a file that grows while it is copied.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

enum class FaultPoint {
    Open,           // opening a source file, or a source or destination folder
    Read,           // reading a source file's data
    Write,          // writing a copy's data
    SetTimes,       // giving a copy its source's times (a failure is a warning)
    SetMode,        // giving a copy its source's permission bits
    SetAttributes,  // giving a copy or folder its source's extended attributes (a warning)
    Rename,         // moving a complete copy under its final name
    Flush,          // flushing copies before they replace old ones, and at the end of a run
    List,           // listing a folder
    MakeFolder,     // making a destination folder
    Remove,         // a sync removing a destination entry
    Link,           // a new version's second name for an earlier version's copy
};

class FaultPlan {
public:
    // The point fails for the path (compared without a trailing "/") with the errno: the
    // first `skip` times it is reached it succeeds, then it fails `times` times (-1: always).
    void Fail(FaultPoint point, std::string path, int error, int times = -1, int skip = 0);

    // Runs the action each time the point is reached for the path, before the point's own
    // work: a test changes a source file between the chunks of its copy (at Read).
    void OnReach(FaultPoint point, std::string path, std::function<void()> action);

    // 0, or the errno the point fails with this time. Safe from any thread; an action
    // runs on the caller's thread.
    int Check(FaultPoint point, std::string_view path) const;

    // Forgets every failure and action.
    void Clear() {
        std::lock_guard lock(mutex_);
        rules_.clear();
        actions_.clear();
    }

    // How often the point was reached for the path, failing or not.
    int Reached(FaultPoint point, std::string_view path) const;

private:
    struct Rule {
        FaultPoint Point;
        std::string Path;
        int Error;
        int Times;
        int Skip;
        int Seen = 0;
    };
    int CheckRules(FaultPoint point, std::string_view path) const;

    struct Action {
        FaultPoint Point;
        std::string Path;
        std::function<void()> Run;
    };
    mutable std::mutex mutex_;
    mutable std::vector<Rule> rules_;
    std::vector<Action> actions_;
};

// The plan's answer, or 0 without a plan: the form the engine's checks take.
inline int InjectedFault(const FaultPlan* plan, FaultPoint point, std::string_view path) {
    return plan == nullptr ? 0 : plan->Check(point, path);
}

}  // namespace tessivar
