// The job's file-type filter as a run applies it to the names of one folder: an include
// list of find masks, an exclude list, or every file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_record.h"

namespace tessivar {

class FileFilter {
public:
    static constexpr std::size_t kNotTaken = static_cast<std::size_t>(-1);

    // takeEveryFile: no filter at all (a restore).
    FileFilter(const JobRecord& job, bool takeEveryFile);

    // The index of the first include mask that takes the name (0 for an exclude list or
    // no filter), or kNotTaken. A name that several masks match is taken once.
    std::size_t MaskOf(std::string_view name) const;
    bool Takes(std::string_view name) const { return MaskOf(name) != kNotTaken; }

    // True when files are handled mask by mask, as the find layer lists them: an include
    // list of more than one mask.
    bool OrdersByMask() const;

private:
    std::string filter_;
    std::vector<std::string> masks_;
    bool exclude_ = false;
    bool takesEverything_ = false;
};

}  // namespace tessivar
