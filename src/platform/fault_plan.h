// Failures that a test arranges for chosen paths: the open, read, write, rename, flush or
// listing of one path fails with a chosen errno. The engine asks the plan it was handed
// (none in a real run) at each of those points, so that a test can drive the paths that
// real disks reach only rarely: a failed rename after a complete copy, a flush error, a
// source that opens on the second attempt, a folder that lists once and then no more.
#pragma once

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
    Flush,          // flushing complete copies before they replace old ones
    List,           // listing a folder
};

class FaultPlan {
public:
    // The point fails for the path (compared without a trailing "/") with the errno: the
    // first `skip` times it is reached it succeeds, then it fails `times` times (-1: always).
    void Fail(FaultPoint point, std::string path, int error, int times = -1, int skip = 0);

    // 0, or the errno the point fails with this time. Safe from any thread.
    int Check(FaultPoint point, std::string_view path) const;

    // Forgets every failure.
    void Clear() {
        std::lock_guard lock(mutex_);
        rules_.clear();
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
    mutable std::mutex mutex_;
    mutable std::vector<Rule> rules_;
};

// The plan's answer, or 0 without a plan: the form the engine's checks take.
inline int InjectedFault(const FaultPlan* plan, FaultPoint point, std::string_view path) {
    return plan == nullptr ? 0 : plan->Check(point, path);
}

}  // namespace tessivar
