// The status strip of the main window: five panels, the first holding a progress bar.
// Every panel text is shown with one blank in front of it.
#pragma once

#include <QStatusBar>
#include <array>

class QLabel;
class QProgressBar;

namespace tessivar::ui {

class StatusStrip final : public QStatusBar {
    Q_OBJECT

public:
    explicit StatusStrip(QWidget* parent = nullptr);

    // Panels 1 to 4; the text is shown after one blank.
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;

    QProgressBar* ProgressBar() const { return progressBar_; }

private:
    QProgressBar* progressBar_;
    std::array<QLabel*, 5> panels_{};
};

}  // namespace tessivar::ui
