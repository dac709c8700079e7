// The folder picker behind the job editor's "..." buttons, injectable so that tests can
// answer it.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace tessivar::app {

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // The chosen folder ending in "/", or initial unchanged when the user cancels.
    virtual std::string Browse(QWidget* parent, const QString& title,
                               const std::string& initial) = 0;
};

// Qt's own folder dialog.
class QtFolderPicker final : public FolderPicker {
public:
    std::string Browse(QWidget* parent, const QString& title, const std::string& initial) override;
};

}  // namespace tessivar::app
