// The file-type editor: the dialog in which the user keeps the filter sets of FileType.txt.
// Its rules live in app::FileTypeEditor; this class binds the controls to them.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/file_types/file_type_editor.h"
#include "app/seams/message_service.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tessivar::ui {

class FrmFFEdit final : public QDialog {
    Q_OBJECT

public:
    // Loads the filter sets of the application folder, shows the editor modally and tells
    // whether FileType.txt was written. The caller reloads the sets afterwards.
    static bool Edit(QWidget* parent, const std::string& appFolder, app::MessageService& messages);

    FrmFFEdit(const std::string& appFolder, FilterSetTable table, app::MessageService& messages,
              std::function<void()> beep, QWidget* parent = nullptr);

    const app::FileTypeEditor& Editor() const { return editor_; }

private:
    // Runs one action of the rules, then shows what they hold.
    template <typename Action>
    void Do(Action action);
    void ShowState();
    static void SizeColumn(QTreeWidget* list);

    app::FileTypeEditor editor_;
    QTreeWidget* setList_;
    QPushButton* newSetButton_;
    QPushButton* editSetButton_;
    QPushButton* deleteSetButton_;
    QPushButton* helpButton_;
    QPushButton* saveButton_;
    QPushButton* backButton_;
    QGroupBox* setPanel_;
    QLabel* nameLabel_;
    QLineEdit* nameEdit_;
    QTreeWidget* maskList_;
    QLabel* maskLabel_;
    QPushButton* maskHelpButton_;
    QLineEdit* maskEdit_;
    QPushButton* addMaskButton_;
    QPushButton* removeMaskButton_;
    QPushButton* storeSetButton_;
    QPushButton* cancelSetButton_;
    bool showing_ = false;
};

}  // namespace tessivar::ui
