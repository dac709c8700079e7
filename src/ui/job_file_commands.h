// Toolbar buttons 9 and 10: export and import of the job file, through the main window.
// The rules live in app::JobFileTransfer.
#pragma once

#include <QObject>
#include <chrono>
#include <memory>

#include "app/app_services.h"
#include "app/job_file_transfer.h"

namespace tessivar::ui {

class FrmMain;

class JobFileCommands final : public QObject {
    Q_OBJECT

public:
    JobFileCommands(FrmMain& window, const app::AppServices& services);
    ~JobFileCommands() override;

    app::TransferOutcome Export();
    app::TransferOutcome Import();

private:
    FrmMain& window_;
    std::chrono::milliseconds promptTick_;
    std::unique_ptr<app::FileDialogService> ownDialogs_;
    std::unique_ptr<app::JobFileTransfer> transfer_;
};

}  // namespace tessivar::ui
