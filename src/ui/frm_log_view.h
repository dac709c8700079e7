// A run log in a window of its own: read-only, decoded, with find and copy. The rules live
// in app::LogViewer; this class binds the controls to them. The log is read on a thread of
// its own and shown as it comes, at the part of the run it was opened for.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "app/logs/log_loader.h"
#include "app/logs/log_viewer.h"
#include "log/run_log_sections.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tessivar::ui {

class FrmLogView : public QDialog {
    Q_OBJECT

public:
    FrmLogView(std::string appFolder, QWidget* parent);

    // Starts showing the file, at the part of the run of the key when it is given; false
    // (and nothing shown) when the viewer refuses it. The text comes in as it is read.
    bool Open(const std::string& file, std::optional<RunSectionKey> run = std::nullopt);
    const app::LogViewer& Viewer() const { return viewer_; }
    // The log is still being read.
    bool Loading() const;

    void FindNext();
    void FindPrevious();
    void CopyText();

private:
    void SelectMatch(int position);
    void AppendPiece(const QString& piece);
    void ShowLine(int line);
    void LoadEnded(int errorCode);

    app::LogViewer viewer_;
    app::LogLoader* loader_ = nullptr;
    QLabel* loadState_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QPlainTextEdit* logText_ = nullptr;
};

}  // namespace tessivar::ui
