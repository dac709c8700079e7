#include "ui/status_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "ui/main_window_texts.h"

namespace tessivar::ui {

StatusStrip::StatusStrip(QWidget* parent) : QStatusBar(parent), progressBar_(new QProgressBar) {
    setObjectName(QStringLiteral("StatusBar"));

    auto* progressPanel = new QWidget;
    progressPanel->setObjectName(QStringLiteral("StatusPanel0"));
    progressPanel->setFixedWidth(kStatusPanelWidths[0]);
    auto* progressLayout = new QHBoxLayout(progressPanel);
    progressLayout->setContentsMargins(2, 3, 2, 3);
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progressBar_->setAccessibleName(QStringLiteral("備份進度"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressLayout->addWidget(progressBar_);
    addWidget(progressPanel);

    for (const StatusPanel textPanel : kTextPanels) {
        const int panel = PanelNumber(textPanel);
        auto* label = new QLabel(QStringLiteral(" "));
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        // Host, user and job names are shown as they are, never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        const bool last = textPanel == StatusPanel::Clock;
        if (!last) {
            label->setFixedWidth(kStatusPanelWidths[static_cast<std::size_t>(panel)]);
        } else {
            // The clock panel takes what is left and gives way when the window is made
            // narrow, rather than holding the window wider than half a small screen.
            label->setMinimumWidth(1);
        }
        addWidget(label, last ? 1 : 0);
        panels_[static_cast<std::size_t>(panel)] = label;
    }
}

void StatusStrip::SetPanelText(StatusPanel panel, const QString& text) {
    panels_[static_cast<std::size_t>(PanelNumber(panel))]->setText(QLatin1Char(' ') + text);
}

}  // namespace tessivar::ui
