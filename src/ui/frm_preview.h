// The preview dialog frmPreview: "正在預覽..." while the selected job's preview runs on its
// worker thread, then every item a run would act on, with what becomes of it, and the
// totals. Closing the dialog stops a preview under way. The rules live in PreviewRules;
// this class only binds them to the controls.
#pragma once

#include <QDialog>

#include "app/runs/preview_rules.h"
#include "jobs/job_record.h"
#include "platform/clock.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tessivar::app {
class PreviewWorker;
}

namespace tessivar::ui {

class FrmPreview final : public QDialog {
    Q_OBJECT

public:
    FrmPreview(const JobRecord& job, const Clock& clock, QWidget* parent = nullptr);
    ~FrmPreview() override;

    // Starts the preview (after the test hooks, if any, are set).
    void Start();
    app::PreviewWorker& Worker() const { return *worker_; }
    const app::PreviewRules& Rules() const { return rules_; }

signals:
    // The preview has ended and its rows are shown.
    void previewShown();

protected:
    // Closing the dialog stops a preview under way.
    void done(int result) override;

private:
    void ShowResult();

    app::PreviewRules rules_;
    app::PreviewWorker* worker_;
    QLabel* statusLabel_;
    QTreeWidget* itemList_;
    QTreeWidget* totalsList_;
    QPushButton* closeButton_;
};

}  // namespace tessivar::ui
