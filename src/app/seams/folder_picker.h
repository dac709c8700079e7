// The folder picker behind the job editor's "..." buttons, injectable so that tests can
// answer it. The window program's is the dialog in ui/browse_for_folder.h.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace tessivar::app {

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // The chosen folder's path (file-system bytes) ending in exactly one "/", or initial
    // unchanged when the user cancels.
    virtual std::string Browse(QWidget* parent, const QString& title,
                               const std::string& initial) = 0;
};

}  // namespace tessivar::app
