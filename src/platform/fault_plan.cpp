/*
 * Keeps a test's failure rules and reach actions in two lists under one mutex, keyed by point and
 * by path without trailing slashes. Check runs the last matching action outside the lock, then
 * lets the first matching rule count the visit and answer its errno or 0.
 */
#include "platform/fault_plan.h"

namespace tessivar {
namespace {

// A lone "/" stays whole, while "a//" becomes "a".
std::string_view WithoutTrailingSlash(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

}  // namespace

void FaultPlan::Fail(FaultPoint point, std::string path, int error, int times, int skip) {
    std::lock_guard lock(mutex_);
    rules_.push_back(Rule{point, std::string(WithoutTrailingSlash(path)), error, times, skip});
}

void FaultPlan::OnReach(FaultPoint point, std::string path, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    actions_.push_back(Action{point, std::string(WithoutTrailingSlash(path)), std::move(action)});
}

int FaultPlan::Check(FaultPoint point, std::string_view path) const {
    path = WithoutTrailingSlash(path);
    std::function<void()> action;
    {
        std::lock_guard lock(mutex_);
        for (const Action& candidate : actions_) {
            if (candidate.Point == point && candidate.Path == path) {
                // A later action for the same point and path replaces an earlier one.
                action = candidate.Run;
            }
        }
    }
    // Outside the lock: the action may do anything, even reach another point.
    if (action) {
        action();
    }
    return CheckRules(point, path);
}

int FaultPlan::CheckRules(FaultPoint point, std::string_view path) const {
    std::lock_guard lock(mutex_);
    for (Rule& rule : rules_) {
        if (rule.Point != point || rule.Path != path) {
            continue;
        }
        // With skip 1 and times 2, visits 0 and 3 answer 0, while visits 1 and 2 fail.
        const int seen = rule.Seen++;
        if (seen < rule.Skip) {
            return 0;
        }
        if (rule.Times < 0 || seen < rule.Skip + rule.Times) {
            return rule.Error;
        }
        return 0;
    }
    return 0;
}

int FaultPlan::Reached(FaultPoint point, std::string_view path) const {
    path = WithoutTrailingSlash(path);
    std::lock_guard lock(mutex_);
    for (const Rule& rule : rules_) {
        if (rule.Point == point && rule.Path == path) {
            // Only the first matching rule counts visits, so only its count answers.
            return rule.Seen;
        }
    }
    return 0;
}

}  // namespace tessivar
