// The dialog frmBrowse, "瀏覽備份與還原": a job's backups, newest first, with the status and
// size their version records give; the tree of the selected backup, each folder read only
// when it is opened and off the window's thread; a search by name in that backup or in
// all; the switch that shows only what the source no longer holds; the selected item's
// versions; and its three restores. The rules live in BrowseRules; this class binds them
// to the controls and hands the chosen restore to the window, which runs it.
#pragma once

#include <QDialog>
#include <QHash>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/backups/browse_rules.h"
#include "engine/item_restore.h"
#include "platform/clock.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessivar::app {
class FileDialogService;
class MessageService;
class OffThreadWork;
}  // namespace tessivar::app

namespace tessivar::ui {

struct BrowseServices {
    const Clock* clock = nullptr;
    app::MessageService* messages = nullptr;
    // The folder a restore goes into is chosen here.
    app::FileDialogService* fileDialogs = nullptr;
    // Runs the restore the user chose and confirmed; false when it could not start.
    std::function<bool(const JobRecord&, const ItemRestoreRequest&)> restore;
};

class FrmBrowse final : public QDialog {
    Q_OBJECT

public:
    // backups: newest first, as ListJobBackups gives them.
    FrmBrowse(const JobRecord& job, std::vector<JobBackup> backups, BrowseServices services,
              QWidget* parent = nullptr);
    ~FrmBrowse() override;

    const app::BrowseRules& Rules() const { return rules_; }
    // Selects the item (relative to the job's source) in the newest backup that holds it
    // and shows its versions; false when no backup holds it.
    void ShowItem(const std::string& item);

    // The three restores of the selected item, as the buttons give them.
    void RestoreInPlace();
    void RestoreBeside();
    void RestoreIntoFolder();

signals:
    // A folder's listing arrived and is shown whole (the root's: folder is empty).
    void folderShown(const QString& folder);
    void versionsShown();
    // The backups' status and size (where a version record gives them) are shown.
    void backupFactsShown();
    void searchShown();

private:
    void BuildControls();
    void ShowBackup(int row);
    void OpenFolder(QTreeWidgetItem* item);
    void ListFolder(const std::string& folder);
    // Adds the listed rows under the folder's item a slice at a time, so that a folder of
    // many thousand entries never holds the window for long.
    void FillFolder(const std::string& folder,
                    std::shared_ptr<const std::vector<BackupEntry>> entries, std::size_t from);
    void ApplyOnlyMissing();
    void OnTreeSelection();
    void SelectItem(std::size_t backup, const std::string& item, bool folder);
    void ClearItem();
    // The selected item and the backup it is restored from.
    void ShowChosenItem(std::size_t backup);
    std::optional<std::size_t> BackupIndex(const JobBackup& backup) const;
    void LoadVersions();
    void ShowVersions(std::vector<ItemVersion> versions);
    void OnVersionSelection();
    void Search();
    void ShowFound(std::vector<FoundItem> found);
    void OnFoundSelection();
    void RefreshActions();
    void Restore(const ItemRestoreRequest& request);
    QTreeWidgetItem* FolderItem(const std::string& folder) const;

    BrowseServices services_;
    app::BrowseRules rules_;
    std::vector<JobBackup> backups_;
    app::OffThreadWork* work_ = nullptr;
    // The search under way stops when another starts or the dialog goes.
    std::shared_ptr<StopFlag> searchStop_;
    int shownBackup_ = -1;
    // The tree's folder items by their path; the root is the tree itself.
    QHash<QByteArray, QTreeWidgetItem*> folderItems_;
    // Results of a tree, a search or a selection that has since been replaced are dropped.
    std::uint64_t treeGeneration_ = 0;
    std::uint64_t searchGeneration_ = 0;
    std::uint64_t versionsGeneration_ = 0;
    std::vector<ItemVersion> versions_;
    std::string item_;
    bool itemFolder_ = false;

    QTreeWidget* backupList_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QCheckBox* searchAll_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QTreeWidget* foundList_ = nullptr;
    QCheckBox* onlyMissing_ = nullptr;
    QLabel* itemLabel_ = nullptr;
    QTreeWidget* versionList_ = nullptr;
    QPushButton* inPlaceButton_ = nullptr;
    QPushButton* besideButton_ = nullptr;
    QPushButton* intoFolderButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

}  // namespace tessivar::ui
