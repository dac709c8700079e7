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

constexpr int kPopulatedRole = Qt::UserRole + 2;

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string PathOf(const QStandardItem* item) {
    const QByteArray path = item->data(FrmBrowseForFolder::kPathRole).toByteArray();
    return std::string(path.constData(), static_cast<std::size_t>(path.size()));
}

QString Shown(const std::string& bytes) {
    return QString::fromStdString(app::FolderNameForDisplay(bytes));
}

}  // namespace

FrmBrowseForFolder::FrmBrowseForFolder(const std::string& title, const std::string& initialFolder,
                                       QWidget* parent, std::function<void()> beep)
    : QDialog(parent),
      rules_(initialFolder, std::move(beep)),
      model_(new QStandardItemModel(this)),
      lblTitle_(new QLabel(QString::fromStdString(title), this)),
      tvwFolders_(new QTreeView(this)),
      txtFolder_(new QLineEdit(this)),
      lblStatus_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      btnOK_(buttons_->button(QDialogButtonBox::Ok)),
      btnCancel_(buttons_->button(QDialogButtonBox::Cancel)),
      btnNewFolder_(
          buttons_->addButton(QStringLiteral("新增資料夾"), QDialogButtonBox::ActionRole)) {
    setObjectName(QStringLiteral("FrmBrowseForFolder"));
    setWindowTitle(QStringLiteral("瀏覽資料夾"));
    setModal(true);
    resize(420, 480);

    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->setAccessibleName(lblTitle_->text());
    lblTitle_->setTextFormat(Qt::PlainText);
    lblTitle_->setWordWrap(true);

    tvwFolders_->setObjectName(QStringLiteral("tvwFolders"));
    tvwFolders_->setAccessibleName(QStringLiteral("資料夾"));
    tvwFolders_->setModel(model_);
    tvwFolders_->setHeaderHidden(true);
    tvwFolders_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwFolders_->setSelectionMode(QAbstractItemView::SingleSelection);
    lblTitle_->setBuddy(tvwFolders_);

    txtFolder_->setObjectName(QStringLiteral("txtFolder"));
    txtFolder_->setAccessibleName(QStringLiteral("資料夾名稱"));

    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setAccessibleName(QStringLiteral("狀態"));
    lblStatus_->setTextFormat(Qt::PlainText);

    buttons_->setObjectName(QStringLiteral("buttons"));
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setAccessibleName(QStringLiteral("確定"));
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setAccessibleName(QStringLiteral("取消"));
    btnNewFolder_->setObjectName(QStringLiteral("btnNewFolder"));
    btnNewFolder_->setAccessibleName(btnNewFolder_->text());
    btnNewFolder_->setToolTip(QStringLiteral(
        "在選取的資料夾中建立新資料夾，名稱取自資料夾名稱欄（未輸入時為「新資料夾」）"));
    // Enter chooses the folder; it never makes one.
    btnNewFolder_->setAutoDefault(false);
    btnOK_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle_);
    layout->addWidget(tvwFolders_, 1);
    layout->addWidget(txtFolder_);
    layout->addWidget(lblStatus_);
    layout->addWidget(buttons_);

    // The root item, "/", stands for the whole name space.
    const std::string root(1, kPathSeparator);
    model_->appendRow(NewFolderItem(root, root));

    connect(tvwFolders_, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { Populate(model_->itemFromIndex(index)); });
    connect(tvwFolders_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnHighlight(current); });
    // Any change the program did not make itself is the user's: typed keys, and the edits of
    // a screen reader, which change the text without keystrokes.
    connect(txtFolder_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!showingHighlight_) {
            OnTyped(text);
        }
    });
    // OK closes the dialog only for a folder the rules accept.
    connect(btnOK_, &QPushButton::clicked, this, &FrmBrowseForFolder::OnOk);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnNewFolder_, &QPushButton::clicked, this, &FrmBrowseForFolder::OnNewFolder);

    HighlightInitialFolder();
    Refresh();
}

std::string FrmBrowseForFolder::Result() const {
    return confirmed_ ? chosen_ : rules_.InitialFolder();
}

QStandardItem* FrmBrowseForFolder::NewFolderItem(const std::string& path,
                                                 const std::string& name) const {
    auto* item = new QStandardItem(Shown(name));
    item->setData(Bytes(path), kPathRole);
    item->setData(false, kPopulatedRole);
    item->setToolTip(Shown(path));
    item->setEditable(false);
    // Listed when first expanded; until then a stand-in child gives it its expander.
    item->appendRow(new QStandardItem);
    return item;
}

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

void FrmBrowseForFolder::HighlightInitialFolder() {
    tvwFolders_->expand(model_->index(0, 0));
    const std::string initial =
        rules_.FolderToHighlight(QFile::encodeName(QDir::homePath()).toStdString());
    if (initial.empty() || initial.front() != kPathSeparator || !FolderExists(initial)) {
        return;
    }
    const QModelIndex index = IndexOf(initial);
    if (!index.isValid()) {
        return;
    }
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        tvwFolders_->expand(up);
    }
    tvwFolders_->setCurrentIndex(index);
    tvwFolders_->expand(index);
    tvwFolders_->scrollTo(index);
}

void FrmBrowseForFolder::OnHighlight(const QModelIndex& index) {
    const QStandardItem* item = model_->itemFromIndex(index);
    const std::string path = item != nullptr ? PathOf(item) : std::string();
    rules_.Highlight(path);
    showingHighlight_ = true;
    txtFolder_->setText(Shown(rules_.Highlighted()));
    showingHighlight_ = false;
    Refresh();
}

void FrmBrowseForFolder::OnTyped(const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    rules_.Type(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    Refresh();
}

void FrmBrowseForFolder::OnOk() {
    const std::optional<std::string> chosen = rules_.Confirm();
    Refresh();
    if (chosen) {
        chosen_ = *chosen;
        confirmed_ = true;
        accept();
    }
}

void FrmBrowseForFolder::OnNewFolder() {
    const QModelIndex parent = tvwFolders_->currentIndex();
    const std::optional<std::string> made = rules_.MakeNewFolder();
    if (made) {
        // The parent is listed again, now with the new folder, which becomes the current one.
        if (QStandardItem* item = model_->itemFromIndex(parent)) {
            item->setData(false, kPopulatedRole);
            Populate(item);
            tvwFolders_->expand(parent);
        }
        const QModelIndex index = IndexOf(*made);
        if (index.isValid()) {
            tvwFolders_->setCurrentIndex(index);
            tvwFolders_->scrollTo(index);
        }
    }
    Refresh();
}

void FrmBrowseForFolder::Refresh() {
    btnOK_->setEnabled(rules_.OkEnabled());
    btnNewFolder_->setEnabled(!rules_.Highlighted().empty());
    lblStatus_->setText(QString::fromStdString(rules_.StatusText()));
}

std::string BrowseForFolder(QWidget* parent, const std::string& title,
                            const std::string& initialFolder) {
    FrmBrowseForFolder dialog(title, initialFolder, parent);
    dialog.exec();
    return dialog.Result();
}

}  // namespace tessivar::ui
