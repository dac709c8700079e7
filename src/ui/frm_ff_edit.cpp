#include "ui/frm_ff_edit.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/keyboard_access.h"

namespace tessivar::ui {

namespace {

QTreeWidget* MakeList(const QString& name, const QString& column, int width, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(column);
    list->setColumnCount(1);
    list->setHeaderLabels({column});
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    list->setColumnWidth(0, width);
    return list;
}

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent,
                        const QString& accessibleName = QString()) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName.isEmpty() ? text : accessibleName);
    button->setAutoDefault(false);
    return button;
}

// The list shows the texts, in order; rows are reused so that the view keeps its place.
void ShowRows(QTreeWidget* list, int count, const std::function<QString(int)>& text, int selected) {
    const QSignalBlocker blocker(list);
    while (list->topLevelItemCount() > count) {
        delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
    }
    while (list->topLevelItemCount() < count) {
        list->addTopLevelItem(new QTreeWidgetItem);
    }
    for (int row = 0; row < count; ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QString shown = text(row);
        if (item->text(0) != shown) {
            item->setText(0, shown);
        }
    }
    QTreeWidgetItem* wanted = selected >= 0 ? list->topLevelItem(selected) : nullptr;
    if (wanted == nullptr) {
        list->clearSelection();
        list->setCurrentItem(nullptr);
    } else if (!wanted->isSelected() || list->currentItem() != wanted) {
        list->setCurrentItem(wanted);
        wanted->setSelected(true);
    }
}

int SelectedRow(QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
}

void ShowText(QLineEdit* box, const QString& text) {
    if (box->text() != text) {
        const QSignalBlocker blocker(box);
        box->setText(text);
    }
}

}  // namespace

bool FrmFFEdit::Edit(QWidget* parent, const std::string& appFolder, app::MessageService& messages) {
    FilterSetTable table;
    LoadFilterSets(table, appFolder);
    FrmFFEdit dialog(appFolder, std::move(table), messages, &QApplication::beep, parent);
    dialog.exec();
    return dialog.Editor().Saved();
}

FrmFFEdit::FrmFFEdit(const std::string& appFolder, FilterSetTable table,
                     app::MessageService& messages, std::function<void()> beep, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      editor_(appFolder, std::move(table), messages, std::move(beep)) {
    setObjectName(QStringLiteral("frmFFEdit"));
    setWindowTitle(QStringLiteral("副檔名編輯設定"));
    setAccessibleName(windowTitle());
    setModal(true);
    QFont dialogFont = font();
    dialogFont.setPointSizeF(9.75);
    setFont(dialogFont);
    editor_.SetParent(this);

    lvFFs_ = MakeList(QStringLiteral("LvFFs"), QStringLiteral("副檔名備份清單"), 150, this);
    lvFFs_->setMinimumHeight(260);

    btnNewFF_ = MakeButton(QStringLiteral("btnNewFF"), QStringLiteral("加入新的專案"), this);
    btnEditFF_ = MakeButton(QStringLiteral("btnEditFF"), QStringLiteral("編輯指定專案"), this);
    btnDelFF_ = MakeButton(QStringLiteral("btnDelFF"), QStringLiteral("刪除指定專案"), this);
    btnHelp_ = MakeButton(QStringLiteral("btnHelp"), QStringLiteral("設定說明"), this);
    btnDone_ = MakeButton(QStringLiteral("btnDone"), QStringLiteral("儲存專案"), this);
    btnCancel_ = MakeButton(QStringLiteral("btnCancel"), QStringLiteral("返回主畫面"), this);

    fraFF_ = new QGroupBox(this);
    fraFF_->setObjectName(QStringLiteral("fraFF"));
    fraFF_->setAccessibleName(QStringLiteral("副檔名專案內容"));
    QFont panelFont = font();
    panelFont.setPointSizeF(9);
    fraFF_->setFont(panelFont);
    lblDesc_ = new QLabel(QStringLiteral("指定專案名稱："), fraFF_);
    lblDesc_->setObjectName(QStringLiteral("lblDesc"));
    lblDesc_->setAccessibleName(lblDesc_->text());
    txtDesc_ = new QLineEdit(fraFF_);
    txtDesc_->setObjectName(QStringLiteral("txtDesc"));
    txtDesc_->setAccessibleName(QStringLiteral("指定專案名稱"));
    lblDesc_->setBuddy(txtDesc_);
    lvExts_ = MakeList(QStringLiteral("LvExts"), QStringLiteral("副檔名清單"), 100, fraFF_);
    lblExt_ = new QLabel(QStringLiteral("欲加入的檔名"), fraFF_);
    lblExt_->setObjectName(QStringLiteral("lblExt"));
    lblExt_->setAccessibleName(lblExt_->text());
    cmdHelp_ = MakeButton(QStringLiteral("CmdHelp"), QStringLiteral("?"), fraFF_,
                          QStringLiteral("檔名設定說明"));
    txtExt_ = new QLineEdit(fraFF_);
    txtExt_->setObjectName(QStringLiteral("txtExt"));
    txtExt_->setAccessibleName(QStringLiteral("欲加入的檔名"));
    lblExt_->setBuddy(txtExt_);
    btnExtAdd_ = MakeButton(QStringLiteral("btnExtAdd"), QStringLiteral("加入指定檔名"), fraFF_);
    btnExtDel_ = MakeButton(QStringLiteral("btnExtDel"), QStringLiteral("移除指定檔名"), fraFF_);
    btnFFSave_ = MakeButton(QStringLiteral("btnFFSave"), QStringLiteral("儲存編輯專案"), fraFF_);
    btnFFCancel_ =
        MakeButton(QStringLiteral("btnFFCancel"), QStringLiteral("取消編輯專案"), fraFF_);

    auto* commands = new QVBoxLayout;
    for (QPushButton* button : {btnNewFF_, btnEditFF_, btnDelFF_, btnHelp_}) {
        commands->addWidget(button);
    }
    commands->addStretch();
    commands->addWidget(btnDone_);
    commands->addWidget(btnCancel_);

    auto* extLabel = new QHBoxLayout;
    extLabel->addWidget(lblExt_);
    extLabel->addStretch();
    extLabel->addWidget(cmdHelp_);
    auto* extCommands = new QVBoxLayout;
    extCommands->addLayout(extLabel);
    for (QWidget* widget : std::initializer_list<QWidget*>{txtExt_, btnExtAdd_, btnExtDel_,
                                                           btnFFSave_, btnFFCancel_}) {
        extCommands->addWidget(widget);
    }
    extCommands->addStretch();
    auto* panel = new QGridLayout(fraFF_);
    panel->addWidget(lblDesc_, 0, 0, 1, 2);
    panel->addWidget(txtDesc_, 1, 0, 1, 2);
    panel->addWidget(lvExts_, 2, 0);
    panel->addLayout(extCommands, 2, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lvFFs_);
    layout->addLayout(commands);
    layout->addWidget(fraFF_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(lvFFs_, &QTreeWidget::itemSelectionChanged, this,
            [this] { Do([this] { editor_.ClickSet(SelectedRow(lvFFs_)); }); });
    connect(lvFFs_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        Do([this, item] { editor_.ClickSet(lvFFs_->indexOfTopLevelItem(item)); });
    });
    connect(lvFFs_, &QTreeWidget::itemDoubleClicked, this,
            [this] { Do([this] { editor_.EditSet(); }); });
    connect(lvExts_, &QTreeWidget::itemSelectionChanged, this,
            [this] { Do([this] { editor_.ClickMask(SelectedRow(lvExts_)); }); });
    connect(lvExts_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        Do([this, item] { editor_.ClickMask(lvExts_->indexOfTopLevelItem(item)); });
    });
    connect(btnNewFF_, &QPushButton::clicked, this, [this] { Do([this] { editor_.NewSet(); }); });
    connect(btnEditFF_, &QPushButton::clicked, this, [this] { Do([this] { editor_.EditSet(); }); });
    connect(btnDelFF_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.DeleteSet(); }); });
    connect(btnHelp_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.ShowSetsHelp(); }); });
    connect(cmdHelp_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.ShowMaskHelp(); }); });
    connect(btnExtAdd_, &QPushButton::clicked, this, [this] { Do([this] { editor_.AddMask(); }); });
    connect(btnExtDel_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.RemoveMask(); }); });
    connect(btnFFSave_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.StoreSet(); }); });
    connect(btnFFCancel_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.CancelEdit(); }); });
    connect(btnCancel_, &QPushButton::clicked, this, &FrmFFEdit::reject);
    connect(btnDone_, &QPushButton::clicked, this, [this] {
        bool saved = false;
        Do([this, &saved] { saved = editor_.SaveAll(); });
        if (saved) {
            accept();
        }
    });
    // A refused text leaves the box as it was, the cursor where the typing began.
    const auto bindBox = [this](QLineEdit* box, bool (app::FileTypeEditor::*type)(const QString&)) {
        // textChanged, not textEdited: a screen reader's edit changes the text without a key.
        // The program's own changes are made with the box's signals blocked.
        connect(box, &QLineEdit::textChanged, this, [this, box, type](const QString& text) {
            const int cursor = box->cursorPosition();
            bool accepted = true;
            Do([this, type, &text, &accepted] { accepted = (editor_.*type)(text); });
            if (!accepted) {
                box->setCursorPosition(std::max(
                    0, cursor -
                           (static_cast<int>(text.size()) - static_cast<int>(box->text().size()))));
            }
        });
    };
    bindBox(txtDesc_, &app::FileTypeEditor::TypeName);
    bindBox(txtExt_, &app::FileTypeEditor::TypeMask);

    AddAccessKeys(this, {
                            {"btnNewFF", 'N'},
                            {"btnEditFF", 'E'},
                            {"btnDelFF", 'D'},
                            {"btnHelp", 'H'},
                            {"btnDone", 'S'},
                            {"btnCancel", 'B'},
                            {"lblDesc", 'M'},
                            {"lblExt", 'F'},
                            {"btnExtAdd", 'A'},
                            {"btnExtDel", 'R'},
                            {"btnFFSave", 'V'},
                            {"btnFFCancel", 'C'},
                        });
    ShowState();
    SizeColumn(lvFFs_);
}

template <typename Action>
void FrmFFEdit::Do(Action action) {
    if (showing_) {
        return;
    }
    action();
    ShowState();
}

void FrmFFEdit::SizeColumn(QTreeWidget* list) {
    // The wider of the header and the widest row.
    list->resizeColumnToContents(0);
}

void FrmFFEdit::ShowState() {
    showing_ = true;
    const int setRows = lvFFs_->topLevelItemCount();
    ShowRows(
        lvFFs_, editor_.RowCount(), [this](int row) { return editor_.RowText(row); },
        editor_.SelectedRow());
    const std::vector<QString>& masks = editor_.Masks();
    ShowRows(
        lvExts_, static_cast<int>(masks.size()),
        [&masks](int row) { return masks[static_cast<std::size_t>(row)]; }, editor_.SelectedMask());
    ShowText(txtDesc_, editor_.NameText());
    ShowText(txtExt_, editor_.MaskText());

    const bool panel = editor_.PanelEnabled();
    fraFF_->setEnabled(panel);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{lblDesc_, txtDesc_, lvExts_, lblExt_, txtExt_, cmdHelp_}) {
        widget->setEnabled(panel);
    }
    btnExtAdd_->setEnabled(editor_.AddMaskEnabled());
    btnExtDel_->setEnabled(editor_.RemoveMaskEnabled());
    btnFFCancel_->setEnabled(editor_.CancelSetEnabled());
    btnFFSave_->setEnabled(editor_.StoreSetEnabled());
    btnEditFF_->setEnabled(editor_.EditSetEnabled());
    btnDelFF_->setEnabled(editor_.DeleteSetEnabled());

    SizeColumn(lvExts_);
    if (setRows != editor_.RowCount()) {
        SizeColumn(lvFFs_);
    }
    switch (editor_.TakeFocus()) {
        case app::FileTypeEditor::Focus::NameBox:
            txtDesc_->setFocus();
            break;
        case app::FileTypeEditor::Focus::MaskBox:
            txtExt_->setFocus();
            break;
        case app::FileTypeEditor::Focus::None:
            break;
    }
    showing_ = false;
}

}  // namespace tessivar::ui
