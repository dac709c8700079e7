// A run log in a window of its own: read-only, decoded, with find and copy. The rules live
// in app::LogViewer; this class binds the controls to them.
#pragma once

#include <QDialog>
#include <string>

#include "app/log_viewer.h"

class QLineEdit;
class QPlainTextEdit;

namespace tessivar::ui {

class FrmLogView : public QDialog {
    Q_OBJECT

public:
    FrmLogView(std::string appFolder, QWidget* parent);

    // Shows the file; false (and nothing shown) when the viewer refuses it.
    bool Open(const std::string& file);
    const app::LogViewer& Viewer() const { return viewer_; }

    void FindNext();
    void FindPrevious();
    void CopyText();

private:
    void SelectMatch(int position);

    app::LogViewer viewer_;
    QLineEdit* findEdit_ = nullptr;
    QPlainTextEdit* logText_ = nullptr;
};

}  // namespace tessivar::ui
