/*
 * Formats a copy's progress as two plain sizes, done and total, joined by a slash.
 */
#include "engine/progress_text.h"

#include "engine/summary.h"

namespace tessivar {

std::string CopyProgressText(std::int64_t bytesDone, std::int64_t totalBytes) {
    return SizeText(bytesDone, SizeTextMode::Plain) + " / " +
           SizeText(totalBytes, SizeTextMode::Plain);
}

}  // namespace tessivar
