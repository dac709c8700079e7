// The desktop's own file dialog behind the file-dialog seam.
#pragma once

#include "app/seams/file_dialog_service.h"

namespace tessivar::app {

// QFileDialog with the platform's title.
class QtFileDialogService final : public FileDialogService {
public:
    QString Choose(QWidget* parent, const FileDialogRequest& request) override;
};

}  // namespace tessivar::app
