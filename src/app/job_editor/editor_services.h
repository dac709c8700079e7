// What the job editor's rules are handed from outside: the time, the message boxes, the
// beep, the folder picker and where the user's folders lie. The window hands in the real
// ones; tests hand in a manual clock, scripted answers and folders of their own.
#pragma once

#include <functional>
#include <string>

#include "app/job_editor/job_type_presets.h"
#include "app/seams/folder_picker.h"
#include "app/seams/message_service.h"
#include "jobs/missed_run_prompt.h"
#include "platform/clock.h"

class QWidget;

namespace tessivar::app {

struct EditorServices {
    const Clock* clock = nullptr;
    MessageService* messages = nullptr;
    // The parent of the message boxes: the editor's window, or none.
    QWidget* parent = nullptr;
    // The information beep of a refused input.
    std::function<void()> beep;
    FolderPicker* folders = nullptr;
    // The user's home folder: new jobs and the job types back up into its "Backup/".
    std::string HomeFolder;
    // The source folder of each job type.
    PresetFolderLookup presetFolder;
    // Asks about the runs missed when the editor reads the job file; none: nobody is asked
    // and the jobs stay due.
    MissedRunPrompt* missedRuns = nullptr;
};

}  // namespace tessivar::app
