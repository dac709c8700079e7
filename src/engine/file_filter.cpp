/*
 * Splits the job's filter text into masks once, so that each name is matched against the parsed
 * masks, or, for an exclude filter, against the whole filter text.
 */
#include "engine/file_filter.h"

#include "platform/mask_match.h"

namespace tessivar {

FileFilter::FileFilter(const JobRecord& job, bool takeEveryFile)
    : filter_(job.Filter), exclude_(job.ExcludeFilter) {
    for (const std::string_view mask : SplitMaskList(filter_)) {
        masks_.emplace_back(mask);
    }
    // A single include mask "*.*" takes every name, so matching is skipped; an exclude filter
    // never takes everything this way.
    takesEverything_ = takeEveryFile || (!exclude_ && masks_.size() == 1 && masks_[0] == "*.*");
}

std::size_t FileFilter::MaskOf(std::string_view name) const {
    if (takesEverything_) {
        return 0;
    }
    if (exclude_) {
        return ApiTextMatch(name, filter_) ? kNotTaken : 0;
    }
    for (std::size_t m = 0; m < masks_.size(); ++m) {
        if (MatchesFindMask(name, masks_[m])) {
            return m;
        }
    }
    return kNotTaken;
}

bool FileFilter::OrdersByMask() const {
    return masks_.size() > 1 && !exclude_ && !takesEverything_;
}

}  // namespace tessivar
