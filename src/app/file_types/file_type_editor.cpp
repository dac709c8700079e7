/*
 * Keeps the file-type editor's state apart from its widgets: the table of sets, rows_ mapping list
 * rows to table indices, the panel's texts and masks, and each button's enabled flag. shownSet_ is
 * the table index shown in the panel, and -1 means nothing is shown or a new set is not yet
 * stored. Set 0 can be viewed but not edited, stored over or deleted. Text changes pass through
 * SetNameBox and SetMaskBox, which mark the set changed. StoreSet copies the panel into the table,
 * and SaveAll writes the table to the file.
 */
#include "app/file_types/file_type_editor.h"

#include <QStringList>

#include "platform/path_rules.h"
#include "platform/text_file.h"

namespace tessivar::app {

namespace {

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString Trimmed(const QString& text) {
    return Q(TrimBlanks(text.toStdString()));
}

}  // namespace

QString FilterSetsHelpText() {
    return QStringLiteral(
        "加入新的專案：加入一個新的副檔名備份專案，專案名稱請勿重複。\n"
        "編輯指定專案：編輯已經存在的副檔名備份專案。\n"
        "刪除指定專案：刪除您所指定的副檔名備份專案。\n"
        "儲存專案　　：儲存您所設定的副檔名備份專案。\n"
        "返回主畫面　：回到主程式。");
}

QString MaskHelpText() {
    return QStringLiteral(
        "指定專案名稱：輸入您瞭解的專案名稱，例如「壓縮檔、文件檔」\n"
        "已存在副檔名：使用者已經建立的副檔名清單。\n"
        "欲加入的檔名：您所要加入的副檔名名稱，例如「*.exe 或 *.doc」\n"
        "加入指定檔名：當您輸入副檔名後按下此按鈕就會加入至清單上。\n"
        "移除指定檔名：移除您在清單上所選擇的項目。\n"
        "儲存編輯專案：儲存您所建立或編輯的副檔名專案。\n"
        "取消編輯專案：放棄您所建立或編輯的副檔名專案。");
}

FileTypeEditor::FileTypeEditor(std::string appFolder, FilterSetTable table,
                               MessageService& messages, std::function<void()> beep)
    : appFolder_(std::move(appFolder)),
      table_(std::move(table)),
      messages_(messages),
      beep_(std::move(beep)) {
    // At first row i shows set i. Deleting a set removes its row, so the two can drift apart
    // afterwards.
    for (std::size_t i = 0; i < table_.Sets.size(); ++i) {
        rows_.push_back(static_cast<int>(i));
    }
    // The panel starts read-only. The store button stays off until MarkSetChanged enables it.
    EnableSetPanel(false);
}

QString FileTypeEditor::RowText(int row) const {
    return Q(table_.Sets[static_cast<std::size_t>(SetOfRow(row))].SetName);
}

FileTypeEditor::Focus FileTypeEditor::TakeFocus() {
    // The focus is handed out once. The next call gives None until another action sets it.
    const Focus focus = focus_;
    focus_ = Focus::None;
    return focus;
}

int FileTypeEditor::RowOfSet(int set) const {
    // Gives -1 when no row holds the set, including for shownSet_ -1, since rows hold only table
    // indices.
    for (int row = 0; row < RowCount(); ++row) {
        if (SetOfRow(row) == set) {
            return row;
        }
    }
    return -1;
}

void FileTypeEditor::EnableSetPanel(bool on) {
    panelEnabled_ = on;
    addMaskEnabled_ = on;
    removeMaskEnabled_ = on;
    cancelSetEnabled_ = on;
}

void FileTypeEditor::MarkSetChanged(bool on) {
    setChanged_ = on;
    // Store needs both a change and a name that is not blank, so a name of only blanks keeps it
    // off.
    storeSetEnabled_ = on && !Trimmed(nameText_).isEmpty();
}

void FileTypeEditor::SetNameBox(const QString& text) {
    // Setting the same text marks nothing changed.
    if (text != nameText_) {
        nameText_ = text;
        MarkSetChanged(true);
    }
}

void FileTypeEditor::SetMaskBox(const QString& text) {
    if (text != maskText_) {
        maskText_ = text;
        MarkSetChanged(true);
    }
}

bool FileTypeEditor::Refuse(const QString& text) {
    // An empty problem text means the text is accepted. On refusal the box keeps its old text.
    const std::string problem = FilterTextProblem(text.toStdString());
    if (problem.empty()) {
        return false;
    }
    if (beep_) {
        beep_();
    }
    messages_.Information(parent_, Q(problem));
    return true;
}

bool FileTypeEditor::TypeName(const QString& text) {
    if (Refuse(text)) {
        return false;
    }
    SetNameBox(text);
    return true;
}

bool FileTypeEditor::TypeMask(const QString& text) {
    if (Refuse(text)) {
        return false;
    }
    SetMaskBox(text);
    return true;
}

void FileTypeEditor::ShowRow(int row) {
    const bool valid = row >= 0 && row < RowCount();
    selectedRow_ = valid ? row : -1;
    shownSet_ = valid ? SetOfRow(row) : -1;
    // Edit and delete are offered only for sets above 0, never for the built-in set 0.
    editSetEnabled_ = shownSet_ > 0;
    deleteSetEnabled_ = shownSet_ > 0;
    masks_.clear();
    selectedMask_ = -1;
    if (!valid) {
        SetNameBox(QString());
        SetMaskBox(QString());
        EnableSetPanel(false);
        // Called after the box setters, which mark a change whenever the text differs, because
        // showing a set is not an edit.
        MarkSetChanged(false);
        return;
    }
    const FilterSet& set = table_.Sets[static_cast<std::size_t>(shownSet_)];
    SetNameBox(Q(set.SetName));
    if (!set.Masks.empty()) {
        const QString masks = Q(set.Masks);
        // "*.zip;*.rar" gives two rows. An empty Masks string is skipped because splitting it
        // would give one empty row.
        for (const QString& mask : masks.split(QLatin1Char(';'))) {
            masks_.push_back(mask);
        }
    }
    EnableSetPanel(false);
    MarkSetChanged(false);
}

void FileTypeEditor::ClickSet(int row) {
    if (row < 0 || row >= RowCount()) {
        row = -1;
    }
    // Clicking the row already shown only moves the selection and keeps unsaved edits. With
    // nothing shown, row -1 matches RowOfSet(-1), which is also -1.
    if (row == RowOfSet(shownSet_)) {
        selectedRow_ = row;
        return;
    }
    // Unsaved changes prompt a question. Yes stores them, and no lets ShowRow discard them.
    if (setChanged_ &&
        messages_.Question(parent_, QStringLiteral("您確定要儲存已經變更過的「") + nameText_ +
                                        QStringLiteral("」副檔名清單嗎？"))) {
        const int keep = row;
        StoreSet();
        row = keep;
    }
    ShowRow(row);
}

void FileTypeEditor::EditSet() {
    if (selectedRow_ < 0) {
        return;
    }
    // For set 0 the panel stays disabled, so the built-in set is only viewed.
    if (SetOfRow(selectedRow_) != 0) {
        EnableSetPanel(true);
        focus_ = Focus::NameBox;
    }
    // Starting an edit clears the changed mark, so store stays off until something is typed.
    MarkSetChanged(false);
}

void FileTypeEditor::NewSet() {
    SetNameBox(QString::fromUtf8(kNewFilterSetName));
    SetMaskBox(QString());
    masks_.clear();
    selectedMask_ = -1;
    // With shownSet_ at -1, the next StoreSet appends a new table entry instead of overwriting
    // one.
    shownSet_ = -1;
    // The placeholder name put in the box does not count as a change.
    MarkSetChanged(false);
    EnableSetPanel(true);
    focus_ = Focus::NameBox;
}

void FileTypeEditor::AddMask() {
    if (!addMaskEnabled_) {
        return;
    }
    focus_ = Focus::MaskBox;
    const QString mask = Trimmed(maskText_);
    // A mask holding any of kMaskInvalidChars only beeps, and the box keeps its text.
    if (!FindInvalidChar(mask.toStdString(), kMaskInvalidChars).empty()) {
        if (beep_) {
            beep_();
        }
        return;
    }
    bool found = false;
    for (QString& row : masks_) {
        // A case-insensitive match such as "*.DOC" against "*.doc" rewrites the existing row
        // instead of adding a second one.
        if (Trimmed(row).compare(mask, Qt::CaseInsensitive) == 0) {
            row = mask;
            found = true;
            break;
        }
    }
    if (!found) {
        masks_.push_back(mask);
        MarkSetChanged(true);
    }
    // Clearing the box marks the set changed when the box held text.
    SetMaskBox(QString());
}

void FileTypeEditor::ClickMask(int row) {
    if (!panelEnabled_ || row < 0 || row >= static_cast<int>(masks_.size())) {
        return;
    }
    // The mask box setter marks a change, so the old mark is put back, because picking a mask is
    // not an edit.
    const bool wasChanged = setChanged_;
    selectedMask_ = row;
    SetMaskBox(masks_[static_cast<std::size_t>(row)]);
    removeMaskEnabled_ = true;
    addMaskEnabled_ = true;
    setChanged_ = wasChanged;
}

void FileTypeEditor::RemoveMask() {
    if (!removeMaskEnabled_) {
        return;
    }
    if (selectedMask_ < 0 || selectedMask_ >= static_cast<int>(masks_.size())) {
        if (beep_) {
            beep_();
        }
        return;
    }
    // The removed mask goes back into the mask box, where it can be edited and added again.
    SetMaskBox(masks_[static_cast<std::size_t>(selectedMask_)]);
    masks_.erase(masks_.begin() + selectedMask_);
    selectedMask_ = -1;
    if (masks_.empty()) {
        removeMaskEnabled_ = false;
    }
    MarkSetChanged(true);
}

void FileTypeEditor::StoreSet() {
    const QString name = Trimmed(nameText_);
    // The built-in set "所有檔案" is never edited.
    if (name.isEmpty() || masks_.empty() || shownSet_ == 0) {
        if (beep_) {
            beep_();
        }
        return;
    }
    // A new set is appended to the table and gets a row at the end. With five sets, it becomes set
    // 5.
    if (shownSet_ < 0) {
        table_.Sets.push_back(FilterSet{});
        shownSet_ = static_cast<int>(table_.Sets.size()) - 1;
        rows_.push_back(shownSet_);
        // The new row is the one the panel shows: selecting it keeps "編輯指定專案" and
        // "刪除指定專案" on the set that is shown.
        selectedRow_ = RowCount() - 1;
        editSetEnabled_ = true;
        deleteSetEnabled_ = true;
    }
    FilterSet& set = table_.Sets[static_cast<std::size_t>(shownSet_)];
    set.SetName = name.toStdString();
    QString masks;
    // Joins with ';', the form ShowRow splits: {"*.zip","*.rar"} gives "*.zip;*.rar".
    for (std::size_t i = 0; i < masks_.size(); ++i) {
        if (i > 0) {
            masks += QLatin1Char(';');
        }
        masks += masks_[i];
    }
    set.Masks = masks.toStdString();
    // After storing, the panel goes back to read-only.
    MarkSetChanged(false);
    EnableSetPanel(false);
}

void FileTypeEditor::CancelEdit() {
    // The selected row's set becomes the shown set again, also after a new set was begun:
    // otherwise a later "儲存編輯專案" would store the shown set as another new set.
    ShowRow(selectedRow_);
    MarkSetChanged(false);
}

void FileTypeEditor::DeleteSet() {
    if (selectedRow_ < 0 || SetOfRow(selectedRow_) == 0) {
        if (beep_) {
            beep_();
        }
        // A refused delete also switches the delete button off.
        deleteSetEnabled_ = false;
        return;
    }
    const int set = SetOfRow(selectedRow_);
    rows_.erase(rows_.begin() + selectedRow_);
    // The entry is emptied rather than erased, so the indices held in other rows stay valid. With
    // rows {0,1,2,3}, deleting row 2 leaves rows {0,1,3} and four entries, entry 2 empty.
    table_.Sets[static_cast<std::size_t>(set)] = FilterSet{};
    ShowRow(-1);
}

bool FileTypeEditor::SaveAll() {
    // A pending storable edit is asked about first. Yes stores it and no discards it, and the
    // table is written either way.
    if (storeSetEnabled_ && setChanged_) {
        if (messages_.Question(
                parent_, nameText_ + QStringLiteral(" 已經存在於您的副檔名清單中，要覆蓋它嗎？"))) {
            StoreSet();
        } else {
            CancelEdit();
        }
    }
    const TextWriteResult written = SaveFilterSets(table_, appFolder_);
    if (!written.Ok()) {
        // An I/O failure is described from its error code. Otherwise the reason is the text the
        // file could not encode.
        const std::string reason = written.Status == WriteStatus::IoError
                                       ? ErrorText(written.ErrorCode)
                                       : FilterTextProblem(written.Unencodable);
        messages_.Error(parent_, QString::fromUtf8(kFilterSetsNotSaved) +
                                     QStringLiteral("\n錯誤代碼：") + Q(reason));
        return false;
    }
    // Saved is set only after a successful write. On failure false keeps the dialog open.
    saved_ = true;
    return true;
}

void FileTypeEditor::ShowSetsHelp() {
    messages_.Information(parent_, FilterSetsHelpText());
}

void FileTypeEditor::ShowMaskHelp() {
    messages_.Information(parent_, MaskHelpText());
}

}  // namespace tessivar::app
