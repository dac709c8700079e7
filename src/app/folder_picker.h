// Choosing a folder, as the job editor asks for its source and destination folders. The
// window program hands in the real dialog; tests hand in a scripted one.
#pragma once

#include <string>

class QWidget;

namespace tessivar::app {

class FolderPicker {
public:
    virtual ~FolderPicker() = default;

    // The chosen folder's path (file-system bytes) ending in exactly one "/", or initial
    // unchanged when the user cancels.
    virtual std::string Browse(QWidget* parent, const std::string& initial) = 0;
};

}  // namespace tessivar::app
