// The status strip of the main window: five panels, the first holding a progress bar.
// Every panel text is shown with one blank in front of it.
#pragma once

#include <QStatusBar>
#include <array>

class QLabel;
class QProgressBar;

namespace tessivar::ui {

// The text panels after the progress bar's, left to right; each value is the panel's number
// in its object name (StatusPanel1 .. StatusPanel4).
enum class StatusPanel { JobStatus = 1, ComputerName = 2, UserName = 3, Clock = 4 };

inline constexpr std::array<StatusPanel, 4> kTextPanels = {
    StatusPanel::JobStatus, StatusPanel::ComputerName, StatusPanel::UserName, StatusPanel::Clock};

constexpr int PanelNumber(StatusPanel panel) {
    return static_cast<int>(panel);
}

class StatusStrip final : public QStatusBar {
    Q_OBJECT

public:
    explicit StatusStrip(QWidget* parent = nullptr);

    // The text is shown after one blank.
    void SetPanelText(StatusPanel panel, const QString& text);

    QProgressBar* ProgressBar() const { return progressBar_; }

private:
    QProgressBar* progressBar_;
    // By panel number; 0, the progress bar's panel, holds no label.
    std::array<QLabel*, kTextPanels.size() + 1> panels_{};
};

}  // namespace tessivar::ui
