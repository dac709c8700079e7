// What a run tells the program around it. The engine calls these on the thread that runs
// it; a window marshals them to its own thread, the command line prints them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jobs/job_record.h"
#include "log/log_index.h"

namespace tessivar {

enum class FileOutcome { Unchanged, Copied, Failed, Restored, RestoreFailed };

class RunObserver {
public:
    virtual ~RunObserver() = default;

    virtual void OnJobStarted(const JobRecord& /*job*/) {}
    // One file handled: the progress labels show the two folders and the name.
    virtual void OnFileDone(FileOutcome /*outcome*/, std::string_view /*sourceFolder*/,
                            std::string_view /*destinationFolder*/, std::string_view /*name*/) {}
    // A sync removed (or failed to remove) an item: the destination label's new text.
    virtual void OnDestinationLabel(const std::string& /*text*/) {}
    // The copy of one file, in 65536-byte blocks (the progress bar) and bytes (status text).
    virtual void OnCopyProgress(std::int64_t /*blocksDone*/, std::int64_t /*blockMaximum*/,
                                std::int64_t /*bytesDone*/, std::int64_t /*totalBytes*/) {}
    // The free space left on the destination, as the window caption shows it.
    virtual void OnFreeSpaceCaption(const std::string& /*caption*/) {}
    // The asterisk beep: a missing source folder, a source folder inside its backup.
    virtual void OnBeep() {}
    // The job's run is over: its record holds the results, the row is the log list's new
    // row and the block the summary that went into the log.
    virtual void OnJobEnded(const JobRecord& /*job*/, const LogRow& /*row*/,
                            const std::string& /*summaryBlock*/) {}
};

}  // namespace tessivar
