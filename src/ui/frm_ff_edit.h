// The file-type editor: the dialog in which the user keeps the filter sets of FileType.txt.
// Its rules live in app::FileTypeEditor; this class binds the controls to them.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/file_type_editor.h"
#include "app/message_service.h"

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
    QTreeWidget* lvFFs_;
    QPushButton* btnNewFF_;
    QPushButton* btnEditFF_;
    QPushButton* btnDelFF_;
    QPushButton* btnHelp_;
    QPushButton* btnDone_;
    QPushButton* btnCancel_;
    QGroupBox* fraFF_;
    QLabel* lblDesc_;
    QLineEdit* txtDesc_;
    QTreeWidget* lvExts_;
    QLabel* lblExt_;
    QPushButton* cmdHelp_;
    QLineEdit* txtExt_;
    QPushButton* btnExtAdd_;
    QPushButton* btnExtDel_;
    QPushButton* btnFFSave_;
    QPushButton* btnFFCancel_;
    bool showing_ = false;
};

}  // namespace tessivar::ui
