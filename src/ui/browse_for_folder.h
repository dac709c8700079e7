// The folder picker: a tree of folders from "/", a name box, a status line and a button that
// makes a new folder. The rules live in app::FolderPickerRules; this dialog binds them to
// its controls.
#pragma once

#include <QApplication>
#include <QDialog>
#include <functional>
#include <string>

#include "app/job_editor/folder_picker_rules.h"
#include "app/seams/folder_picker.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace tessivar::ui {

class FrmBrowseForFolder final : public QDialog {
    Q_OBJECT

public:
    // The item data role that holds a folder's path as file-system bytes (QByteArray).
    static constexpr int kPathRole = Qt::UserRole + 1;

    // The picker opens at initialFolder when that is an existing folder, else at the home
    // folder.
    FrmBrowseForFolder(const std::string& title, const std::string& initialFolder,
                       QWidget* parent = nullptr, std::function<void()> beep = &QApplication::beep);

    // The chosen folder once OK closed the dialog, else the initial folder unchanged.
    std::string Result() const;

    const app::FolderPickerRules& Rules() const { return rules_; }
    // The tree item of a folder, listing the folders on its way; null when it is not there.
    QModelIndex IndexOf(const std::string& folder);

private:
    QStandardItem* NewFolderItem(const std::string& path, const std::string& name) const;
    void Populate(QStandardItem* item);
    void HighlightInitialFolder();
    void OnHighlight(const QModelIndex& index);
    void OnTyped(const QString& text);
    void OnOk();
    void OnNewFolder();
    void Refresh();

    app::FolderPickerRules rules_;
    std::string chosen_;
    bool confirmed_ = false;
    // True while the name box shows the highlighted folder: that change is not typed.
    bool showingHighlight_ = false;
    QStandardItemModel* model_;
    QLabel* titleLabel_;
    QTreeView* folderTree_;
    QLineEdit* folderEdit_;
    QLabel* statusLabel_;
    QDialogButtonBox* buttons_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* newFolderButton_;
};

// Opens the picker with the title above the tree and the initial folder highlighted. The
// chosen folder (bytes, ending in exactly one "/"), or initialFolder unchanged on cancel.
std::string BrowseForFolder(QWidget* parent, const std::string& title,
                            const std::string& initialFolder);

// The picker behind the job editor's "..." buttons.
class DialogFolderPicker final : public app::FolderPicker {
public:
    std::string Browse(QWidget* parent, const QString& title, const std::string& initial) override {
        return BrowseForFolder(parent, title.toStdString(), initial);
    }
};

}  // namespace tessivar::ui
