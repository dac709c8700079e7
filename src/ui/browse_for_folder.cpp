/*
 * A modal folder picker: a tree of folders from "/" that is filled in lazily, an edit field for
 * the name, and OK, Cancel and New Folder buttons. All of them are driven by rules_, which decides
 * what is highlighted, whether OK is enabled and what the status line says. A change of the
 * current tree item goes to rules_.Highlight and is echoed into the edit. Typing goes to
 * rules_.Type. Every such event ends in Refresh. Each item keeps its path as raw bytes, and only
 * the shown text passes through the display conversion.
 */
#include "ui/browse_for_folder.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/file_system.h"
#include "platform/path_rules.h"

namespace tessivar::ui {
namespace {

// Marks whether an item's children have been listed. Populate sets it before listing, so each
// folder is listed once until the flag is cleared again.
constexpr int kPopulatedRole = Qt::UserRole + 2;

// Copies by explicit size, so bytes after an embedded zero are kept.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Reads back what Bytes stored, again by size rather than up to the first zero byte.
std::string PathOf(const QStandardItem* item) {
    const QByteArray path = item->data(FrmBrowseForFolder::kPathRole).toByteArray();
    return std::string(path.constData(), static_cast<std::size_t>(path.size()));
}

// The result is display text only; comparisons and the rules always work on the path role.
QString Shown(const std::string& bytes) {
    return QString::fromStdString(app::FolderNameForDisplay(bytes));
}

}  // namespace

// okButton_ and cancelButton_ are taken from buttons_, so buttons_ must already be built when they
// are initialized.
FrmBrowseForFolder::FrmBrowseForFolder(const std::string& title, const std::string& initialFolder,
                                       QWidget* parent, std::function<void()> beep)
    : QDialog(parent),
      rules_(initialFolder, std::move(beep)),
      model_(new QStandardItemModel(this)),
      titleLabel_(new QLabel(QString::fromStdString(title), this)),
      folderTree_(new QTreeView(this)),
      folderEdit_(new QLineEdit(this)),
      statusLabel_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      okButton_(buttons_->button(QDialogButtonBox::Ok)),
      cancelButton_(buttons_->button(QDialogButtonBox::Cancel)),
      newFolderButton_(
          buttons_->addButton(QStringLiteral("新增資料夾"), QDialogButtonBox::ActionRole)) {
    setObjectName(QStringLiteral("FrmBrowseForFolder"));
    setWindowTitle(QStringLiteral("瀏覽資料夾"));
    setModal(true);
    resize(420, 480);

    titleLabel_->setObjectName(QStringLiteral("lblTitle"));
    titleLabel_->setAccessibleName(titleLabel_->text());
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setWordWrap(true);

    folderTree_->setObjectName(QStringLiteral("tvwFolders"));
    folderTree_->setAccessibleName(QStringLiteral("資料夾"));
    folderTree_->setModel(model_);
    folderTree_->setHeaderHidden(true);
    folderTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    folderTree_->setSelectionMode(QAbstractItemView::SingleSelection);
    titleLabel_->setBuddy(folderTree_);

    folderEdit_->setObjectName(QStringLiteral("txtFolder"));
    folderEdit_->setAccessibleName(QStringLiteral("資料夾名稱"));

    statusLabel_->setObjectName(QStringLiteral("lblStatus"));
    statusLabel_->setAccessibleName(QStringLiteral("狀態"));
    statusLabel_->setTextFormat(Qt::PlainText);

    buttons_->setObjectName(QStringLiteral("buttons"));
    okButton_->setObjectName(QStringLiteral("btnOK"));
    okButton_->setAccessibleName(QStringLiteral("確定"));
    cancelButton_->setObjectName(QStringLiteral("btnCancel"));
    cancelButton_->setAccessibleName(QStringLiteral("取消"));
    newFolderButton_->setObjectName(QStringLiteral("btnNewFolder"));
    newFolderButton_->setAccessibleName(newFolderButton_->text());
    newFolderButton_->setToolTip(QStringLiteral(
        "在選取的資料夾中建立新資料夾，名稱取自資料夾名稱欄（未輸入時為「新資料夾」）"));
    // Enter chooses the folder; it never makes one.
    newFolderButton_->setAutoDefault(false);
    okButton_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel_);
    layout->addWidget(folderTree_, 1);
    layout->addWidget(folderEdit_);
    layout->addWidget(statusLabel_);
    layout->addWidget(buttons_);

    // The root item, "/", stands for the whole name space.
    const std::string root(1, kPathSeparator);
    model_->appendRow(NewFolderItem(root, root));

    // A folder's children are listed only when it is first expanded; for an item already listed,
    // Populate returns at once.
    connect(folderTree_, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { Populate(model_->itemFromIndex(index)); });
    // Every move of the current item, by mouse or by keys, becomes the highlight held by the
    // rules.
    connect(folderTree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnHighlight(current); });
    // Any change the program did not make itself is the user's: typed keys, and the edits of
    // a screen reader, which change the text without keystrokes.
    connect(folderEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The flag is set only while OnHighlight writes the highlighted path into the edit.
        // Without it, that echo would reach rules_.Type as if the user had typed it.
        if (!showingHighlight_) {
            OnTyped(text);
        }
    });
    // OK closes the dialog only for a folder the rules accept.
    connect(okButton_, &QPushButton::clicked, this, &FrmBrowseForFolder::OnOk);
    // After Cancel, confirmed_ stays false, so Result returns the rules' initial folder.
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(newFolderButton_, &QPushButton::clicked, this, &FrmBrowseForFolder::OnNewFolder);

    // Highlighting changes the current item, which runs OnHighlight. The final Refresh still sets
    // the buttons when no folder could be highlighted.
    HighlightInitialFolder();
    Refresh();
}

// chosen_ counts only after OnOk has accepted a folder.
std::string FrmBrowseForFolder::Result() const {
    return confirmed_ ? chosen_ : rules_.InitialFolder();
}

QStandardItem* FrmBrowseForFolder::NewFolderItem(const std::string& path,
                                                 const std::string& name) const {
    // The shown name and tooltip come from the display conversion, while the role keeps the exact
    // bytes used by IndexOf and the rules.
    auto* item = new QStandardItem(Shown(name));
    item->setData(Bytes(path), kPathRole);
    item->setData(false, kPopulatedRole);
    item->setToolTip(Shown(path));
    item->setEditable(false);
    // Listed when first expanded; until then a stand-in child gives it its expander.
    item->appendRow(new QStandardItem);
    return item;
}

// Removes the current rows, whether the first empty child or an earlier listing, then adds one
// child per subfolder. Each child's path is the prefix followed by its name.
void FrmBrowseForFolder::Populate(QStandardItem* item) {
    if (item == nullptr || item->data(kPopulatedRole).toBool()) {
        return;
    }
    item->setData(true, kPopulatedRole);
    item->removeRows(0, item->rowCount());
    const std::string path = PathOf(item);
    const std::string prefix = app::WithOneTrailingSeparator(path);
    for (const std::string& name : app::ListSubFolders(path)) {
        item->appendRow(NewFolderItem(prefix + name, name));
    }
}

// Walks down from the root, listing each level, and at each level takes the child whose path
// equals the target or is followed in it by a separator. For "/home/ana" it goes "/", then
// "/home", then "/home/ana". The separator test keeps "/home" from matching "/homework". When no
// child of some level matches, an invalid index is returned.
QModelIndex FrmBrowseForFolder::IndexOf(const std::string& folder) {
    const std::string target = app::NormalizedFolderPath(folder);
    QStandardItem* item = model_->item(0);
    while (PathOf(item) != target) {
        Populate(item);
        QStandardItem* next = nullptr;
        for (int row = 0; row < item->rowCount() && next == nullptr; ++row) {
            QStandardItem* child = item->child(row);
            const std::string path = PathOf(child);
            if (path == target || target.starts_with(path + kPathSeparator)) {
                next = child;
            }
        }
        if (next == nullptr) {
            return QModelIndex();
        }
        item = next;
    }
    return item->index();
}

// Expanding the root lists its children through the expanded signal.
void FrmBrowseForFolder::HighlightInitialFolder() {
    folderTree_->expand(model_->index(0, 0));
    const std::string initial =
        rules_.FolderToHighlight(QFile::encodeName(QDir::homePath()).toStdString());
    // IndexOf can only start from "/", so only absolute folders that exist are searched for.
    if (initial.empty() || initial.front() != kPathSeparator || !FolderExists(initial)) {
        return;
    }
    const QModelIndex index = IndexOf(initial);
    if (!index.isValid()) {
        return;
    }
    // Every ancestor is expanded so the item is visible; making it current then runs OnHighlight.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        folderTree_->expand(up);
    }
    folderTree_->setCurrentIndex(index);
    folderTree_->expand(index);
    folderTree_->scrollTo(index);
}

void FrmBrowseForFolder::OnHighlight(const QModelIndex& index) {
    const QStandardItem* item = model_->itemFromIndex(index);
    // With no item the highlight is empty, which disables New Folder in Refresh.
    const std::string path = item != nullptr ? PathOf(item) : std::string();
    rules_.Highlight(path);
    showingHighlight_ = true;
    folderEdit_->setText(Shown(rules_.Highlighted()));
    showingHighlight_ = false;
    Refresh();
}

void FrmBrowseForFolder::OnTyped(const QString& text) {
    // Converts the text to the file-name encoding, so typed text becomes the same kind of bytes
    // the tree stores.
    const QByteArray bytes = QFile::encodeName(text);
    rules_.Type(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    Refresh();
}

void FrmBrowseForFolder::OnOk() {
    // When Confirm gives nothing, the dialog stays open and Refresh shows the rules' status.
    const std::optional<std::string> chosen = rules_.Confirm();
    Refresh();
    if (chosen) {
        chosen_ = *chosen;
        confirmed_ = true;
        accept();
    }
}

void FrmBrowseForFolder::OnNewFolder() {
    // The current item is taken before the folder is made, as the one whose listing must be
    // refreshed.
    const QModelIndex parent = folderTree_->currentIndex();
    const std::optional<std::string> made = rules_.MakeNewFolder();
    if (made) {
        // The parent is listed again, now with the new folder, which becomes the current one.
        if (QStandardItem* item = model_->itemFromIndex(parent)) {
            // Clearing the flag makes Populate list the folder again.
            item->setData(false, kPopulatedRole);
            Populate(item);
            folderTree_->expand(parent);
        }
        // The parent has just been listed again, so IndexOf can reach the new folder.
        const QModelIndex index = IndexOf(*made);
        if (index.isValid()) {
            folderTree_->setCurrentIndex(index);
            folderTree_->scrollTo(index);
        }
    }
    Refresh();
}

void FrmBrowseForFolder::Refresh() {
    // Button states and the status text all come from rules_; New Folder needs a highlighted
    // folder.
    okButton_->setEnabled(rules_.OkEnabled());
    newFolderButton_->setEnabled(!rules_.Highlighted().empty());
    statusLabel_->setText(QString::fromStdString(rules_.StatusText()));
}

// Runs the dialog modally and returns its Result: the confirmed folder after OK, otherwise the
// rules' initial folder.
std::string BrowseForFolder(QWidget* parent, const std::string& title,
                            const std::string& initialFolder) {
    FrmBrowseForFolder dialog(title, initialFolder, parent);
    dialog.exec();
    return dialog.Result();
}

}  // namespace tessivar::ui
