/*
 * Decides which of a job's versions, listed newest first, stay and gives each a reason. Every
 * version starts out kept with the no-rules reason, and that list is returned as it is when no
 * count rule is set. Otherwise each complete version is passed through the "last" count and the
 * four calendar buckets in order. A bucket counts a version only when its key differs from the
 * previous complete version's key, so only the newest version of each day, week, month or year can
 * be kept by it. Fixed overrides then keep the just-made folder, the newest complete version and
 * any unfinished version newer than it.
 */
#include "engine/keep_rules.h"

#include <array>
#include <optional>

namespace tessivar {

namespace {

constexpr KeepReason kNoRules{"no-rules", "未設定保留規則"};
constexpr KeepReason kJustMade{"just-made", "本次備份建立的版本"};
constexpr KeepReason kNewestComplete{"newest-complete", "最新的完整版本"};
constexpr KeepReason kNewerThanComplete{"newer-than-complete", "比最新的完整版本還新"};
constexpr KeepReason kSuperseded{"superseded", "未完成，已有較新的完整版本"};
constexpr KeepReason kNoRuleKeeps{"none", "沒有規則保留"};

// The calendar buckets of the rules, in the order their reasons are given.
enum class Bucket { Day, Week, Month, Year };

// Keys are only compared for equality between neighbouring complete versions, so each bucket just
// needs one distinct number per period: 2024-03-07 gives 20240307 as a day, 202403 as a month and
// 2024 as a year.
int BucketKey(Bucket bucket, const CivilDateTime& t) {
    switch (bucket) {
        case Bucket::Day:
            return t.year * 10000 + t.month * 100 + t.day;
        case Bucket::Week:
            return IsoWeekKey(t.year, t.month, t.day);
        case Bucket::Month:
            return t.year * 100 + t.month;
        case Bucket::Year:
            return t.year;
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

struct BucketRule {
    Bucket Kind;
    // Pointer to the KeepRules member that holds this bucket's count, so one loop can read all
    // four rules.
    std::optional<int> KeepRules::*Count;
    KeepReason Reason;
};

constexpr std::array<BucketRule, 4> kBucketRules = {{
    {Bucket::Day, &KeepRules::Days, {"days", "每日最新的版本"}},
    {Bucket::Week, &KeepRules::Weeks, {"weeks", "每週最新的版本"}},
    {Bucket::Month, &KeepRules::Months, {"months", "每月最新的版本"}},
    {Bucket::Year, &KeepRules::Years, {"years", "每年最新的版本"}},
}};

constexpr KeepReason kLast{"last", "最新的幾個版本"};

// Whole days since DateTime's day zero. A date FromCivil refuses counts as day 0.
std::int64_t DayNumber(int year, int month, int day) {
    const std::optional<DateTime> date = DateTime::FromCivil(year, month, day);
    return date ? date->Seconds() / DateTime::kSecondsPerDay : 0;
}

}  // namespace

// The week is taken from the Thursday of the date's Monday-to-Sunday week, which fixes the key's
// year. Example: 2021-01-01, a Friday, has its Thursday on 2020-12-31. That is 365 days after
// 2020-01-01, and 365 / 7 + 1 = 53, so the key is 202053.
int IsoWeekKey(int year, int month, int day) {
    const std::int64_t number = DayNumber(year, month, day);
    // Day 0, 1899-12-30, was a Saturday: ISO weekday 6 (Monday 1 .. Sunday 7).
    const std::int64_t weekday = (number + 5) % 7 + 1;
    const std::int64_t thursday = number - weekday + 4;
    const CivilDateTime t = DateTime::FromSeconds(thursday * DateTime::kSecondsPerDay).ToCivil();
    const std::int64_t week = (thursday - DayNumber(t.year, 1, 1)) / 7 + 1;
    return t.year * 100 + static_cast<int>(week);
}

std::vector<KeepDecision> DecideKeep(const std::vector<KeepCandidate>& newestFirst,
                                     const KeepRules& rules, std::string_view justMade) {
    // One decision per candidate, in the same order, so index i names the same version in both
    // vectors.
    std::vector<KeepDecision> decisions;
    decisions.reserve(newestFirst.size());
    // Index of the newest complete version; it stays empty when no version completed.
    std::optional<std::size_t> newestComplete;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        decisions.push_back({newestFirst[i].Folder, true, kNoRules});
        if (!newestComplete && newestFirst[i].Complete) {
            newestComplete = i;
        }
    }
    // Free space alone thins nothing out here: that is the pruning's task, oldest first.
    if (!rules.Last && !rules.Days && !rules.Weeks && !rules.Months && !rules.Years) {
        return decisions;
    }
    // Complete versions seen so far; "Last = 3" keeps the first three.
    int last = 0;
    // Distinct keys each bucket rule has counted so far.
    std::array<int, kBucketRules.size()> bucketsUsed{};
    // Key of the previous complete version under each rule; a repeat means that version is not the
    // newest of its period.
    std::array<std::optional<int>, kBucketRules.size()> lastKey{};
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        const KeepCandidate& candidate = newestFirst[i];
        KeepDecision& decision = decisions[i];
        std::optional<KeepReason> kept;
        if (candidate.Complete) {
            // Every rule looks at every complete version, so that buckets add up whichever
            // rule keeps a version first.
            if (rules.Last && last < *rules.Last) {
                kept = kLast;
            }
            // Incremented even for versions another rule keeps, so the count of the newest
            // complete versions stays exact.
            ++last;
            for (std::size_t r = 0; r < kBucketRules.size(); ++r) {
                const BucketRule& rule = kBucketRules[r];
                const std::optional<int>& count = rules.*rule.Count;
                const int key = BucketKey(rule.Kind, candidate.Started);
                // Example with Days = 2 and versions from 3 Mar 18:00, 3 Mar 09:00, 2 Mar and 1
                // Mar. The 18:00 and 2 Mar versions take the two days. The 09:00 version repeats 3
                // Mar and is skipped. For 1 Mar the used count is already 2, so it is not kept.
                if (!count || lastKey[r] == key) {
                    continue;
                }
                lastKey[r] = key;
                // The count rises even when an earlier rule kept the version, so every rule counts
                // its buckets on its own; the reason recorded is the first rule that keeps it.
                if (bucketsUsed[r]++ < *count && !kept) {
                    kept = rule.Reason;
                }
            }
        }
        // These overrides replace any rule's reason. An empty justMade never matches, so outside a
        // run only the other two apply.
        if (!justMade.empty() && candidate.Folder == justMade) {
            kept = kJustMade;
        } else if (newestComplete && i == *newestComplete) {
            kept = kNewestComplete;
        } else if (!candidate.Complete) {
            // An unfinished version older than the newest complete one goes. One newer than it, or
            // any unfinished version when none completed, stays.
            kept = newestComplete && i > *newestComplete ? std::nullopt
                                                         : std::optional(kNewerThanComplete);
            if (!kept) {
                decision = {candidate.Folder, false, kSuperseded};
                continue;
            }
        }
        // Kept only when some rule or override gave a reason; otherwise it goes with the "none"
        // reason.
        decision = {candidate.Folder, kept.has_value(), kept.value_or(kNoRuleKeeps)};
    }
    return decisions;
}

}  // namespace tessivar
