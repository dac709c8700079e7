/*
 * Builds the file-type editor dialog and keeps its controls a mirror of what app::FileTypeEditor
 * holds. Every user action (a click, a selection change, typing in a box) goes through Do, which
 * hands it to the editor and then calls ShowState to redraw both lists, both boxes and every
 * button's enabled state from the editor's getters. ShowState sets showing_ while it updates the
 * widgets, so any action those updates raise is dropped by Do rather than fed back into the
 * editor. Edit loads the filter sets, runs the dialog modally and reports whether the editor saved
 * them.
 */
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

// One flat, single-column, single-select list, used for both the sets and the masks. The width
// given is only a start, because SizeColumn later fits the column to its contents.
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

// The spoken name falls back to the caption. With auto-default off, no button becomes the dialog's
// default, so Return in a box presses none of them.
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
    // Signals are blocked while rows are added, removed and selected, so itemSelectionChanged does
    // not call back into the editor for the program's own changes.
    const QSignalBlocker blocker(list);
    // Rows are only trimmed from the end or appended, and existing rows are rewritten in place.
    // For example, 5 rows shown with a count of 3: rows 3 and 4 are deleted, and rows 0–2 keep
    // their items.
    while (list->topLevelItemCount() > count) {
        delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
    }
    while (list->topLevelItemCount() < count) {
        list->addTopLevelItem(new QTreeWidgetItem);
    }
    for (int row = 0; row < count; ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QString shown = text(row);
        // A row's text is set only when it differs, so unchanged rows are left untouched.
        if (item->text(0) != shown) {
            item->setText(0, shown);
        }
    }
    // topLevelItem gives null for a row past the end, so a selection of -1 or one beyond count
    // both clear the selection and the current item.
    QTreeWidgetItem* wanted = selected >= 0 ? list->topLevelItem(selected) : nullptr;
    if (wanted == nullptr) {
        list->clearSelection();
        list->setCurrentItem(nullptr);
    } else if (!wanted->isSelected() || list->currentItem() != wanted) {
        list->setCurrentItem(wanted);
        wanted->setSelected(true);
    }
}

// Index of the first selected row, or -1 when nothing is selected.
int SelectedRow(QTreeWidget* list) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
}

// Writes only a different text, with signals blocked, so the textChanged handler never sees the
// program's own text. An equal text leaves the cursor where it is.
void ShowText(QLineEdit* box, const QString& text) {
    if (box->text() != text) {
        const QSignalBlocker blocker(box);
        box->setText(text);
    }
}

}  // namespace

// The result comes from the editor's Saved flag after exec, whichever way the dialog was closed.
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

    setList_ = MakeList(QStringLiteral("LvFFs"), QStringLiteral("副檔名備份清單"), 150, this);
    setList_->setMinimumHeight(260);

    newSetButton_ = MakeButton(QStringLiteral("btnNewFF"), QStringLiteral("加入新的專案"), this);
    editSetButton_ = MakeButton(QStringLiteral("btnEditFF"), QStringLiteral("編輯指定專案"), this);
    deleteSetButton_ = MakeButton(QStringLiteral("btnDelFF"), QStringLiteral("刪除指定專案"), this);
    helpButton_ = MakeButton(QStringLiteral("btnHelp"), QStringLiteral("設定說明"), this);
    saveButton_ = MakeButton(QStringLiteral("btnDone"), QStringLiteral("儲存專案"), this);
    backButton_ = MakeButton(QStringLiteral("btnCancel"), QStringLiteral("返回主畫面"), this);

    setPanel_ = new QGroupBox(this);
    setPanel_->setObjectName(QStringLiteral("fraFF"));
    setPanel_->setAccessibleName(QStringLiteral("副檔名專案內容"));
    QFont panelFont = font();
    panelFont.setPointSizeF(9);
    setPanel_->setFont(panelFont);
    nameLabel_ = new QLabel(QStringLiteral("指定專案名稱："), setPanel_);
    nameLabel_->setObjectName(QStringLiteral("lblDesc"));
    nameLabel_->setAccessibleName(nameLabel_->text());
    nameEdit_ = new QLineEdit(setPanel_);
    nameEdit_->setObjectName(QStringLiteral("txtDesc"));
    nameEdit_->setAccessibleName(QStringLiteral("指定專案名稱"));
    nameLabel_->setBuddy(nameEdit_);
    maskList_ = MakeList(QStringLiteral("LvExts"), QStringLiteral("副檔名清單"), 100, setPanel_);
    maskLabel_ = new QLabel(QStringLiteral("欲加入的檔名"), setPanel_);
    maskLabel_->setObjectName(QStringLiteral("lblExt"));
    maskLabel_->setAccessibleName(maskLabel_->text());
    maskHelpButton_ = MakeButton(QStringLiteral("CmdHelp"), QStringLiteral("?"), setPanel_,
                                 QStringLiteral("檔名設定說明"));
    maskEdit_ = new QLineEdit(setPanel_);
    maskEdit_->setObjectName(QStringLiteral("txtExt"));
    maskEdit_->setAccessibleName(QStringLiteral("欲加入的檔名"));
    maskLabel_->setBuddy(maskEdit_);
    addMaskButton_ =
        MakeButton(QStringLiteral("btnExtAdd"), QStringLiteral("加入指定檔名"), setPanel_);
    removeMaskButton_ =
        MakeButton(QStringLiteral("btnExtDel"), QStringLiteral("移除指定檔名"), setPanel_);
    storeSetButton_ =
        MakeButton(QStringLiteral("btnFFSave"), QStringLiteral("儲存編輯專案"), setPanel_);
    cancelSetButton_ =
        MakeButton(QStringLiteral("btnFFCancel"), QStringLiteral("取消編輯專案"), setPanel_);

    auto* commands = new QVBoxLayout;
    for (QPushButton* button : {newSetButton_, editSetButton_, deleteSetButton_, helpButton_}) {
        commands->addWidget(button);
    }
    commands->addStretch();
    commands->addWidget(saveButton_);
    commands->addWidget(backButton_);

    auto* extLabel = new QHBoxLayout;
    extLabel->addWidget(maskLabel_);
    extLabel->addStretch();
    extLabel->addWidget(maskHelpButton_);
    auto* extCommands = new QVBoxLayout;
    extCommands->addLayout(extLabel);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             maskEdit_, addMaskButton_, removeMaskButton_, storeSetButton_, cancelSetButton_}) {
        extCommands->addWidget(widget);
    }
    extCommands->addStretch();
    auto* panel = new QGridLayout(setPanel_);
    panel->addWidget(nameLabel_, 0, 0, 1, 2);
    panel->addWidget(nameEdit_, 1, 0, 1, 2);
    panel->addWidget(maskList_, 2, 0);
    panel->addLayout(extCommands, 2, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(setList_);
    layout->addLayout(commands);
    layout->addWidget(setPanel_);
    // The dialog takes its layout's preferred size and cannot be resized by hand. It follows the
    // lists as their columns are resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(setList_, &QTreeWidget::itemSelectionChanged, this,
            [this] { Do([this] { editor_.ClickSet(SelectedRow(setList_)); }); });
    // Clicks are forwarded as well as selection changes, because clicking the row that is already
    // selected changes no selection and would otherwise never reach the editor.
    connect(setList_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        Do([this, item] { editor_.ClickSet(setList_->indexOfTopLevelItem(item)); });
    });
    connect(setList_, &QTreeWidget::itemDoubleClicked, this,
            [this] { Do([this] { editor_.EditSet(); }); });
    connect(maskList_, &QTreeWidget::itemSelectionChanged, this,
            [this] { Do([this] { editor_.ClickMask(SelectedRow(maskList_)); }); });
    connect(maskList_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        Do([this, item] { editor_.ClickMask(maskList_->indexOfTopLevelItem(item)); });
    });
    connect(newSetButton_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.NewSet(); }); });
    connect(editSetButton_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.EditSet(); }); });
    connect(deleteSetButton_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.DeleteSet(); }); });
    connect(helpButton_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.ShowSetsHelp(); }); });
    connect(maskHelpButton_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.ShowMaskHelp(); }); });
    connect(addMaskButton_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.AddMask(); }); });
    connect(removeMaskButton_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.RemoveMask(); }); });
    connect(storeSetButton_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.StoreSet(); }); });
    connect(cancelSetButton_, &QPushButton::clicked, this,
            [this] { Do([this] { editor_.CancelEdit(); }); });
    // Returning does not go through the editor: whether the sets were saved is whatever Saved
    // already reports.
    connect(backButton_, &QPushButton::clicked, this, &FrmFFEdit::reject);
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        bool saved = false;
        // If Do is skipped while showing_ is set, saved stays false and the dialog stays open. It
        // is also accepted only when SaveAll reports success.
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
            // The cursor is read before the editor sees the text. By the time a refusal is known,
            // ShowState has already written the editor's text back into the box.
            const int cursor = box->cursorPosition();
            bool accepted = true;
            Do([this, type, &text, &accepted] { accepted = (editor_.*type)(text); });
            if (!accepted) {
                // The cursor moves back by the length the refused typing added. For example,
                // typing x at position 3 of "abc.d" gives "abcx.d" with the cursor at 4. Once
                // refused, the box is back to 5 characters and the cursor goes to 4 − (6 − 5) = 3,
                // where the typing began. The max keeps it from going below 0.
                box->setCursorPosition(std::max(
                    0, cursor -
                           (static_cast<int>(text.size()) - static_cast<int>(box->text().size()))));
            }
        });
    };
    bindBox(nameEdit_, &app::FileTypeEditor::TypeName);
    bindBox(maskEdit_, &app::FileTypeEditor::TypeMask);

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
    // ShowState resizes the set column only when the number of rows changes during that call. With
    // no sets it would never be sized, so this call sizes it to at least its header.
    ShowState();
    SizeColumn(setList_);
}

// While ShowState is updating the widgets, actions raised by those updates are ignored. Otherwise
// the action runs and the whole state is shown again.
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
    // The row count before the update decides below whether the set column needs resizing.
    const int setRows = setList_->topLevelItemCount();
    ShowRows(
        setList_, editor_.RowCount(), [this](int row) { return editor_.RowText(row); },
        editor_.SelectedRow());
    // A reference to the editor's masks is safe here, because the lambda is used only inside this
    // ShowRows call.
    const std::vector<QString>& masks = editor_.Masks();
    ShowRows(
        maskList_, static_cast<int>(masks.size()),
        [&masks](int row) { return masks[static_cast<std::size_t>(row)]; }, editor_.SelectedMask());
    ShowText(nameEdit_, editor_.NameText());
    ShowText(maskEdit_, editor_.MaskText());

    // The group and each control in it are enabled or disabled together from the one rule.
    const bool panel = editor_.PanelEnabled();
    setPanel_->setEnabled(panel);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             nameLabel_, nameEdit_, maskList_, maskLabel_, maskEdit_, maskHelpButton_}) {
        widget->setEnabled(panel);
    }
    addMaskButton_->setEnabled(editor_.AddMaskEnabled());
    removeMaskButton_->setEnabled(editor_.RemoveMaskEnabled());
    cancelSetButton_->setEnabled(editor_.CancelSetEnabled());
    storeSetButton_->setEnabled(editor_.StoreSetEnabled());
    editSetButton_->setEnabled(editor_.EditSetEnabled());
    deleteSetButton_->setEnabled(editor_.DeleteSetEnabled());

    // The mask column is fitted on every call; the set column only when the number of sets changed
    // in this call.
    SizeColumn(maskList_);
    if (setRows != editor_.RowCount()) {
        SizeColumn(setList_);
    }
    // The editor's TakeFocus result moves the focus to the box it names; None leaves the focus
    // where it is.
    switch (editor_.TakeFocus()) {
        case app::FileTypeEditor::Focus::NameBox:
            nameEdit_->setFocus();
            break;
        case app::FileTypeEditor::Focus::MaskBox:
            maskEdit_->setFocus();
            break;
        case app::FileTypeEditor::Focus::None:
            break;
    }
    // Cleared only after every widget update, so nothing raised above reaches the editor.
    showing_ = false;
}

}  // namespace tessivar::ui
