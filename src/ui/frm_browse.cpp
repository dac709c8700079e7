/*
 * Shows a job's backups, the contents of the chosen backup as a tree, a name search, the versions
 * of the chosen item, and restore actions. rules_ holds the selection and the restore decisions,
 * and the dialog mirrors them into its widgets. Backup facts, folder listings, versions and
 * searches run through work_. Each reply first compares the generation number it captured (tree,
 * versions or search) with the current one and is dropped when the user has moved on. A folder
 * with many entries is added in slices of kRowsPerSlice rows across turns of the event loop. The
 * signals report when each piece has appeared.
 */
#include "ui/frm_browse.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/backups/backup_facts.h"
#include "app/backups/item_restore_preview.h"
#include "app/main_window/compute_while_drawing.h"
#include "app/runs/off_thread_work.h"
#include "app/seams/file_dialog_service.h"
#include "app/seams/message_service.h"
#include "engine/summary.h"
#include "platform/date_text.h"

namespace tessivar::ui {
namespace {

// How many rows of a listed folder go into the tree in one turn of the event loop.
constexpr std::size_t kRowsPerSlice = 400;

// Per-row data in column 0: the path inside the backup as bytes, whether the row is a folder, and
// whether it is in the source. Placeholder and error rows have no path, and several handlers use
// that to skip them.
constexpr int kPathRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;
constexpr int kInSourceRole = Qt::UserRole + 2;

QString Text(std::string_view utf8) {
    // The size is passed explicitly, so the string_view needs no terminating null.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Names and paths as the file system holds them.
QString Decoded(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

QString SizeCell(bool folder, std::int64_t size) {
    // Folders leave the size cell empty.
    return folder ? QString() : Text(SizeText(size, SizeTextMode::Scaled));
}

QTreeWidget* MakeList(QWidget* parent, const QString& name, const QString& accessibleName,
                      const QStringList& captions, bool tree = false) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    // Only the contents tree shows expand arrows at its top level; flat lists have none.
    list->setRootIsDecorated(tree);
    list->setUniformRowHeights(true);
    list->setColumnCount(static_cast<int>(captions.size()));
    list->setHeaderLabels(captions);
    list->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    list->header()->resizeSection(0, tree ? 240 : 150);
    return list;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, const QString& name,
                        const QString& accessibleName) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    // With auto-default off, these buttons do not become the dialog's default, so Enter in the
    // search box reaches only returnPressed.
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const QString& caption, const QString& name, QWidget* buddy) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    // The accessible name drops the mnemonic marker, for example "備份(&K)" becomes "備份(K)".
    label->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    label->setBuddy(buddy);
    return label;
}

QTreeWidgetItem* Selected(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // Only the first selected item is used; null when nothing is selected.
    return selected.isEmpty() ? nullptr : selected.front();
}

}  // namespace

FrmBrowse::FrmBrowse(const JobRecord& job, std::vector<JobBackup> backups, BrowseServices services,
                     QWidget* parent)
    : QDialog(parent),
      services_(std::move(services)),
      rules_(job, backups),
      backups_(std::move(backups)),
      work_(new app::OffThreadWork(this)),
      searchStop_(std::make_shared<StopFlag>(false)) {
    setObjectName(QStringLiteral("frmBrowse"));
    const QString title =
        QStringLiteral("瀏覽備份與還原「") + Text(job.Name) + QStringLiteral("」");
    setWindowTitle(title);
    setAccessibleName(title);
    resize(1000, 600);
    // The widgets and their connections exist before rows are added, so selecting the first backup
    // below already reaches ShowBackup.
    BuildControls();

    for (const app::BrowseRules::BackupRow& row : rules_.BackupRows()) {
        auto* item = new QTreeWidgetItem(QStringList{Text(row.Started), Decoded(row.Name)});
        backupList_->addTopLevelItem(item);
    }
    if (rules_.SelectedBackup()) {
        // Making row 0 current also selects it, and the selection connection then opens that
        // backup's tree.
        backupList_->setCurrentItem(backupList_->topLevelItem(0));
    } else {
        itemLabel_->setText(Text(rules_.EmptyText()));
    }
    RefreshActions();
    // Each backup's status and size, from its version record, as soon as they are read.
    work_->Run([backups = backups_] { return app::ReadBackupFacts(backups); },
               [this](std::vector<app::BackupFacts> facts) {
                   for (std::size_t i = 0; i < facts.size(); ++i) {
                       // Facts are matched to rows by index; a fact past the last row is skipped
                       // because topLevelItem returns null.
                       if (QTreeWidgetItem* row = backupList_->topLevelItem(static_cast<int>(i))) {
                           row->setText(2, Text(facts[i].Status));
                           row->setText(3, Text(facts[i].Size));
                       }
                   }
                   emit backupFactsShown();
               });
}

FrmBrowse::~FrmBrowse() {
    // The reading threads end before the controls they report to go.
    searchStop_->store(true);
    delete work_;
}

void FrmBrowse::BuildControls() {
    backupList_ = MakeList(this, QStringLiteral("lstBackups"), QStringLiteral("備份"),
                           {QStringLiteral("時間"), QStringLiteral("名稱"), QStringLiteral("狀態"),
                            QStringLiteral("大小")});
    tree_ = MakeList(this, QStringLiteral("tvwBackup"), QStringLiteral("備份的內容"),
                     {QStringLiteral("名稱"), QStringLiteral("大小"), QStringLiteral("修改時間")},
                     true);
    searchText_ = new QLineEdit(this);
    searchText_->setObjectName(QStringLiteral("txtSearch"));
    searchText_->setAccessibleName(QStringLiteral("搜尋名稱"));
    searchAll_ = new QCheckBox(QStringLiteral("在所有備份中(&A)"), this);
    searchAll_->setObjectName(QStringLiteral("chkSearchAll"));
    searchAll_->setAccessibleName(QStringLiteral("在所有備份中搜尋"));
    searchButton_ = MakeButton(this, QStringLiteral("尋找(&F)"), QStringLiteral("btnSearch"),
                               QStringLiteral("尋找"));
    foundList_ = MakeList(this, QStringLiteral("lstFound"), QStringLiteral("搜尋結果"),
                          {QStringLiteral("備份"), QStringLiteral("項目")});
    onlyMissing_ = new QCheckBox(Text(app::kOnlyMissingCaption) + QStringLiteral("(&M)"), this);
    onlyMissing_->setObjectName(QStringLiteral("chkOnlyMissing"));
    onlyMissing_->setAccessibleName(Text(app::kOnlyMissingCaption));
    itemLabel_ = new QLabel(this);
    itemLabel_->setObjectName(QStringLiteral("lblItem"));
    itemLabel_->setAccessibleName(QStringLiteral("選取的項目"));
    itemLabel_->setTextFormat(Qt::PlainText);
    itemLabel_->setWordWrap(true);
    versionList_ =
        MakeList(this, QStringLiteral("lstVersions"), QStringLiteral("版本"),
                 {QStringLiteral("備份時間"), QStringLiteral("大小"), QStringLiteral("修改時間")});
    inPlaceButton_ =
        MakeButton(this, QStringLiteral("還原到原位置(&R)"), QStringLiteral("btnRestoreInPlace"),
                   QStringLiteral("還原到原位置"));
    besideButton_ =
        MakeButton(this, QStringLiteral("還原到原項目旁(&B)"), QStringLiteral("btnRestoreBeside"),
                   QStringLiteral("還原到原項目旁"));
    intoFolderButton_ =
        MakeButton(this, QStringLiteral("還原到資料夾(&T)..."), QStringLiteral("btnRestoreInto"),
                   QStringLiteral("還原到選擇的資料夾"));
    closeButton_ = MakeButton(this, QStringLiteral("關閉(&C)"), QStringLiteral("btnBrowseClose"),
                              QStringLiteral("關閉"));

    auto* backupsPane = new QWidget(this);
    auto* backupsLayout = new QVBoxLayout(backupsPane);
    backupsLayout->setContentsMargins(0, 0, 0, 0);
    backupsLayout->addWidget(
        MakeLabel(this, QStringLiteral("備份(&K)"), QStringLiteral("lblBackups"), backupList_));
    backupsLayout->addWidget(backupList_);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(
        MakeLabel(this, QStringLiteral("搜尋(&S)"), QStringLiteral("lblSearch"), searchText_));
    searchRow->addWidget(searchText_, 1);
    searchRow->addWidget(searchAll_);
    searchRow->addWidget(searchButton_);
    auto* treePane = new QWidget(this);
    auto* treeLayout = new QVBoxLayout(treePane);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(
        MakeLabel(this, QStringLiteral("內容(&E)"), QStringLiteral("lblBackupTree"), tree_));
    treeLayout->addWidget(onlyMissing_);
    treeLayout->addWidget(tree_, 3);
    treeLayout->addLayout(searchRow);
    treeLayout->addWidget(
        MakeLabel(this, QStringLiteral("搜尋結果(&U)"), QStringLiteral("lblFound"), foundList_));
    treeLayout->addWidget(foundList_, 1);

    auto* versionsPane = new QWidget(this);
    auto* versionsLayout = new QVBoxLayout(versionsPane);
    versionsLayout->setContentsMargins(0, 0, 0, 0);
    versionsLayout->addWidget(
        MakeLabel(this, QStringLiteral("版本(&V)"), QStringLiteral("lblVersions"), versionList_));
    versionsLayout->addWidget(versionList_);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splBrowse"));
    splitter->setAccessibleName(QStringLiteral("備份、內容與版本"));
    splitter->addWidget(backupsPane);
    splitter->addWidget(treePane);
    splitter->addWidget(versionsPane);
    // The contents pane gets twice the spare width of the versions pane; the backups pane gets
    // none.
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(inPlaceButton_);
    buttons->addWidget(besideButton_);
    buttons->addWidget(intoFolderButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(itemLabel_);
    layout->addLayout(buttons);

    // The selection, not the current row, is followed: a screen reader selects rows
    // without moving the current one.
    connect(backupList_, &QTreeWidget::itemSelectionChanged, this,
            [this] { ShowBackup(backupList_->indexOfTopLevelItem(Selected(backupList_))); });
    connect(tree_, &QTreeWidget::itemExpanded, this, &FrmBrowse::OpenFolder);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &FrmBrowse::OnTreeSelection);
    connect(onlyMissing_, &QCheckBox::toggled, this, &FrmBrowse::ApplyOnlyMissing);
    connect(searchButton_, &QPushButton::clicked, this, &FrmBrowse::Search);
    connect(searchText_, &QLineEdit::returnPressed, this, &FrmBrowse::Search);
    connect(searchText_, &QLineEdit::textChanged, this, [this](const QString& text) {
        searchButton_->setEnabled(app::BrowseRules::SearchAllowed(text.toStdString()));
    });
    // textChanged has not fired for the empty box yet, so the button starts disabled here.
    searchButton_->setEnabled(false);
    connect(foundList_, &QTreeWidget::itemSelectionChanged, this, &FrmBrowse::OnFoundSelection);
    connect(versionList_, &QTreeWidget::itemSelectionChanged, this, &FrmBrowse::OnVersionSelection);
    connect(inPlaceButton_, &QPushButton::clicked, this, &FrmBrowse::RestoreInPlace);
    connect(besideButton_, &QPushButton::clicked, this, &FrmBrowse::RestoreBeside);
    connect(intoFolderButton_, &QPushButton::clicked, this, &FrmBrowse::RestoreIntoFolder);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmBrowse::ShowBackup(int row) {
    // A row of -1 means the selection was cleared. Choosing the backup already shown does not
    // reload it.
    if (row < 0 || row == shownBackup_) {
        return;
    }
    shownBackup_ = row;
    rules_.SelectBackup(static_cast<std::size_t>(row));
    // Raising the generation makes pending listings and fill slices for the previous tree drop
    // themselves.
    ++treeGeneration_;
    tree_->clear();
    // The folder map points into the tree just cleared, so it is emptied with it.
    folderItems_.clear();
    ClearItem();
    // When Open says the root is to be listed, a kListingText placeholder stands in until the
    // listing arrives.
    if (rules_.Open("")) {
        tree_->addTopLevelItem(new QTreeWidgetItem(QStringList{Text(app::kListingText)}));
        ListFolder("");
    }
}

QTreeWidgetItem* FrmBrowse::FolderItem(const std::string& folder) const {
    // The empty path names the root. Other folders are found by their path bytes, and the result
    // is null for a folder not yet added to the tree.
    return folder.empty() ? tree_->invisibleRootItem()
                          : folderItems_.value(QByteArray::fromStdString(folder), nullptr);
}

void FrmBrowse::OpenFolder(QTreeWidgetItem* item) {
    // Placeholder and error rows carry no folder flag, so expanding them lists nothing.
    if (item == nullptr || !item->data(0, kFolderRole).toBool()) {
        return;
    }
    const std::string folder = item->data(0, kPathRole).toByteArray().toStdString();
    if (rules_.Open(folder)) {
        item->addChild(new QTreeWidgetItem(QStringList{Text(app::kListingText)}));
        ListFolder(folder);
    }
}

void FrmBrowse::ListFolder(const std::string& folder) {
    // A backup must be selected here; ShowBackup selects one before any listing starts.
    const std::size_t backup = *rules_.SelectedBackup();
    const std::uint64_t generation = treeGeneration_;
    work_->Run([job = rules_.Job(), from = backups_[backup],
                folder] { return ListBackupFolder(job, from, folder); },
               [this, generation, backup, folder](BackupFolderListing listing) {
                   // A reply from an older tree is ignored, and rules_ is not told of it either.
                   if (generation != treeGeneration_) {
                       return;
                   }
                   const int error = listing.Error;
                   // The entries are copied before the listing is moved into rules_, so every fill
                   // slice shares that one copy.
                   auto entries = std::make_shared<const std::vector<BackupEntry>>(listing.Entries);
                   rules_.Listed(backup, folder, std::move(listing));
                   QTreeWidgetItem* parent = FolderItem(folder);
                   if (parent == nullptr) {
                       return;
                   }
                   // The "being read" row goes; a folder that cannot be read says so in its place.
                   delete parent->takeChild(0);
                   if (error != 0) {
                       parent->addChild(
                           new QTreeWidgetItem(QStringList{QStringLiteral("無法讀取這個資料夾")}));
                       emit folderShown(Decoded(folder));
                       return;
                   }
                   // The first slice starts at entry 0; FillFolder schedules the rest.
                   FillFolder(folder, entries, 0);
               });
}

void FrmBrowse::FillFolder(const std::string& folder,
                           std::shared_ptr<const std::vector<BackupEntry>> entries,
                           std::size_t from) {
    // The parent is looked up again on each slice, so a folder no longer in the map ends the fill.
    QTreeWidgetItem* parent = FolderItem(folder);
    if (parent == nullptr) {
        return;
    }
    // Root entries keep bare names; under "a/b", the entry "c" gets the path "a/b/c".
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    // With 1000 entries, the slices cover 0 to 400, 400 to 800, and 800 to 1000.
    const std::size_t end = std::min(entries->size(), from + kRowsPerSlice);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(end - from));
    for (std::size_t i = from; i < end; ++i) {
        const BackupEntry& entry = (*entries)[i];
        auto* item =
            new QTreeWidgetItem(QStringList{Decoded(entry.Name), SizeCell(entry.Folder, entry.Size),
                                            Text(GeneralDateText(entry.Modified))});
        const std::string path = prefix + entry.Name;
        item->setData(0, kPathRole, QByteArray::fromStdString(path));
        item->setData(0, kFolderRole, entry.Folder);
        item->setData(0, kInSourceRole, entry.InSource);
        if (entry.Folder) {
            // An unlisted folder has no children yet, so the arrow is forced on; expanding it then
            // calls OpenFolder.
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            // The folder is registered so that its own listing can find its tree item later.
            folderItems_.insert(QByteArray::fromStdString(path), item);
        }
        // Rows hidden by the only-missing filter are still added, so ApplyOnlyMissing can show
        // them again.
        item->setHidden(!app::BrowseRules::Shown(entry, rules_.OnlyMissing()));
        items.append(item);
    }
    parent->addChildren(items);
    if (end < entries->size()) {
        const std::uint64_t generation = treeGeneration_;
        // A zero-delay timer lets the window draw and handle input between slices. The generation
        // is checked again because the tree may have been replaced meanwhile.
        QTimer::singleShot(0, this, [this, generation, folder, entries, end] {
            if (generation == treeGeneration_) {
                FillFolder(folder, entries, end);
            }
        });
        return;
    }
    // folderShown fires only after the last slice.
    emit folderShown(Decoded(folder));
}

void FrmBrowse::ApplyOnlyMissing() {
    rules_.SetOnlyMissing(onlyMissing_->isChecked());
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        QTreeWidgetItem* item = *it;
        // Placeholder and error rows have no path and are never hidden.
        if (item->data(0, kPathRole).isNull()) {
            continue;
        }
        // Only the folder and in-source flags are rebuilt from the row data, since these are what
        // Shown is given here.
        BackupEntry entry;
        entry.Folder = item->data(0, kFolderRole).toBool();
        entry.InSource = item->data(0, kInSourceRole).toBool();
        item->setHidden(!app::BrowseRules::Shown(entry, rules_.OnlyMissing()));
    }
}

void FrmBrowse::OnTreeSelection() {
    QTreeWidgetItem* current = Selected(tree_);
    // Placeholder rows, an empty selection, or no selected backup choose nothing.
    if (current == nullptr || current->data(0, kPathRole).isNull() || !rules_.SelectedBackup()) {
        return;
    }
    SelectItem(*rules_.SelectedBackup(), current->data(0, kPathRole).toByteArray().toStdString(),
               current->data(0, kFolderRole).toBool());
}

void FrmBrowse::ClearItem() {
    rules_.ClearItem();
    item_.clear();
    // Raising the versions generation drops a versions reply still on its way.
    ++versionsGeneration_;
    versions_.clear();
    versionList_->clear();
    itemLabel_->clear();
    RefreshActions();
}

void FrmBrowse::SelectItem(std::size_t backup, const std::string& item, bool folder) {
    // rules_ takes the choice first, because RefreshActions and the restore actions read it from
    // there.
    rules_.SelectItem(backup, item, folder);
    item_ = item;
    itemFolder_ = folder;
    ShowChosenItem(backup);
    RefreshActions();
    LoadVersions();
}

void FrmBrowse::ShowChosenItem(std::size_t backup) {
    itemLabel_->setText(QStringLiteral("選取的項目：") + Decoded(item_) + QStringLiteral("（") +
                        Text(GeneralDateText(backups_[backup].Started)) +
                        QStringLiteral(" 的備份）"));
}

void FrmBrowse::LoadVersions() {
    // Each load gets a new generation, so only the latest item's versions are shown.
    const std::uint64_t generation = ++versionsGeneration_;
    versions_.clear();
    versionList_->clear();
    work_->Run([backups = backups_, item = item_] { return ItemVersions(backups, item); },
               [this, generation](std::vector<ItemVersion> versions) {
                   if (generation == versionsGeneration_) {
                       ShowVersions(std::move(versions));
                   }
               });
}

void FrmBrowse::ShowVersions(std::vector<ItemVersion> versions) {
    versions_ = std::move(versions);
    QList<QTreeWidgetItem*> rows;
    for (const ItemVersion& version : versions_) {
        QString when = Text(GeneralDateText(version.Until.Started));
        // When the oldest and newest backups holding this version differ, the cell shows the range
        // "first – until"; otherwise it shows one time.
        if (version.First.Folder != version.Until.Folder) {
            when = Text(GeneralDateText(version.First.Started)) + QStringLiteral(" – ") + when;
        }
        rows.append(new QTreeWidgetItem(QStringList{when, SizeCell(version.Folder, version.Size),
                                                    Text(GeneralDateText(version.Modified))}));
    }
    versionList_->addTopLevelItems(rows);
    emit versionsShown();
}

// Backups are matched by their Folder; the result is nullopt when the backup is not in this
// dialog's list.
std::optional<std::size_t> FrmBrowse::BackupIndex(const JobBackup& backup) const {
    for (std::size_t i = 0; i < backups_.size(); ++i) {
        if (backups_[i].Folder == backup.Folder) {
            return i;
        }
    }
    return std::nullopt;
}

void FrmBrowse::OnVersionSelection() {
    const int row = versionList_->indexOfTopLevelItem(Selected(versionList_));
    // This also guards against a selection made before the versions list was refilled.
    if (row < 0 || static_cast<std::size_t>(row) >= versions_.size() || item_.empty()) {
        return;
    }
    // The version is restored from the newest backup that holds it.
    if (const auto backup = BackupIndex(versions_[static_cast<std::size_t>(row)].Until)) {
        // The item and its kind stay the same; only the backup that rules_ will restore from
        // changes.
        rules_.SelectItem(*backup, item_, itemFolder_);
        ShowChosenItem(*backup);
    }
}

void FrmBrowse::Search() {
    // The text is encoded as file-system bytes, so it compares with stored names as they are held.
    const std::string text = QFile::encodeName(searchText_->text()).toStdString();
    // An empty scope means there is nothing to search, and the results list stays empty.
    std::vector<JobBackup> scope = rules_.StartSearch(text, searchAll_->isChecked());
    foundList_->clear();
    // A search started before ends: its result would not be shown.
    searchStop_->store(true);
    // The old worker still holds its raised flag through the shared pointer; the new search gets a
    // fresh flag.
    searchStop_ = std::make_shared<StopFlag>(false);
    if (scope.empty()) {
        return;
    }
    const std::uint64_t search = ++searchGeneration_;
    work_->Run([scope = std::move(scope), text,
                stop = searchStop_] { return FindInBackups(scope, text, app::kMostFound, *stop); },
               [this, search](std::vector<FoundItem> found) {
                   if (search == searchGeneration_) {
                       ShowFound(std::move(found));
                   }
               });
}

void FrmBrowse::ShowFound(std::vector<FoundItem> found) {
    // Row i of foundList_ is FoundRows()[i], which OnFoundSelection relies on.
    rules_.Found(std::move(found));
    QList<QTreeWidgetItem*> rows;
    for (const app::BrowseRules::FoundRow& row : rules_.FoundRows()) {
        rows.append(new QTreeWidgetItem(QStringList{Decoded(row.BackupName), Decoded(row.Item)}));
    }
    foundList_->addTopLevelItems(rows);
    emit searchShown();
}

void FrmBrowse::OnFoundSelection() {
    const int row = foundList_->indexOfTopLevelItem(Selected(foundList_));
    const auto& found = rules_.FoundRows();
    if (row < 0 || static_cast<std::size_t>(row) >= found.size()) {
        return;
    }
    const app::BrowseRules::FoundRow& chosen = found[static_cast<std::size_t>(row)];
    // The found item may sit in another backup than the one whose tree is shown; the tree is not
    // switched.
    SelectItem(chosen.Backup, chosen.Item, chosen.Folder);
}

void FrmBrowse::ShowItem(const std::string& item) {
    work_->Run(
        [backups = backups_, item] { return ItemVersions(backups, item); },
        [this, item](std::vector<ItemVersion> versions) {
            const std::optional<std::size_t> backup =
                versions.empty() ? std::nullopt : BackupIndex(versions.front().Until);
            if (!backup) {
                services_.messages->Information(this, QStringLiteral("這個備份工作的備份中沒有「") +
                                                          Decoded(item) + QStringLiteral("」。"));
                return;
            }
            // The backup row is made current first, because ShowBackup clears the chosen item;
            // SelectItem then chooses it again.
            backupList_->setCurrentItem(backupList_->topLevelItem(static_cast<int>(*backup)));
            SelectItem(*backup, item, versions.front().Folder);
        });
}

void FrmBrowse::RefreshActions() {
    // All three restore buttons share one enabled state from rules_.
    const bool enabled = rules_.ItemActionsEnabled();
    for (QPushButton* button : {inPlaceButton_, besideButton_, intoFolderButton_}) {
        button->setEnabled(enabled);
    }
}

void FrmBrowse::Restore(const ItemRestoreRequest& request) {
    // Without a restore callback, the request is dropped.
    if (services_.restore) {
        services_.restore(rules_.Job(), request);
    }
}

void FrmBrowse::RestoreInPlace() {
    // No request means rules_ has nothing it can restore in place.
    const std::optional<ItemRestoreRequest> request = rules_.RestoreRequest(ItemTarget::InPlace);
    if (!request) {
        return;
    }
    const JobRecord& job = rules_.Job();
    std::string question;
    if (itemFolder_) {
        // What the restore will copy is shown before it is asked for; the dry run reads
        // both trees, off the window's thread.
        const Clock& clock = *services_.clock;
        const std::string preview = app::ComputeWhileDrawing(
            [&job, &request, &clock] { return app::ItemRestorePreviewText(job, *request, clock); });
        question = rules_.InPlaceQuestion(std::nullopt) + "\r\n\r\n" + preview;
    } else {
        // For a file, the question tells whether something already exists at the destination and
        // when it was changed; modified stays empty when nothing is there.
        const QFileInfo current(Decoded(ItemDestination(job, *request)));
        std::optional<DateTime> modified;
        if (current.exists()) {
            modified = LocalTimeFromUnix(current.lastModified().toSecsSinceEpoch());
        }
        question = rules_.InPlaceQuestion(modified);
    }
    // The restore runs only when the user confirms the question.
    if (services_.messages->DiscardQuestion(this, app::CoreMessageText(question))) {
        Restore(*request);
    }
}

void FrmBrowse::RestoreBeside() {
    if (const auto request = rules_.RestoreRequest(ItemTarget::Beside)) {
        Restore(*request);
    }
}

void FrmBrowse::RestoreIntoFolder() {
    // With nothing to restore, no folder dialog opens.
    if (!rules_.ItemActionsEnabled()) {
        return;
    }
    app::FileDialogRequest choice;
    choice.Open = true;
    choice.Folder = true;
    choice.InitialFolder = QDir::homePath();
    const QString chosen = services_.fileDialogs->Choose(this, choice);
    // An empty choice means the dialog was cancelled.
    if (chosen.isEmpty()) {
        return;
    }
    if (const auto request = rules_.RestoreRequest(ItemTarget::IntoFolder,
                                                   QFile::encodeName(chosen).toStdString())) {
        Restore(*request);
    }
}

}  // namespace tessivar::ui
