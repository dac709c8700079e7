// Folder file_types/: the file-type sets and the rules of their editor.
//
// The rules of the file-type editor: the set list, the edit panel with its three states
// (empty, showing a set read-only, editing), the masks, and writing FileType.txt. The
// dialog binds its controls to this class and shows what it holds after every action.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "app/seams/message_service.h"
#include "jobs/filter_sets.h"

class QWidget;

namespace tessivar::app {

inline constexpr const char* kNewFilterSetName = "請輸入新的副檔名專案名稱";
// A typed mask may hold none of these.
inline constexpr const char* kMaskInvalidChars = "|\"<>/\\:";
inline constexpr const char* kFilterSetsNotSaved = "副檔名清單無法儲存";

// The two help texts: the buttons "設定說明" and "?".
QString FilterSetsHelpText();
QString MaskHelpText();

class FileTypeEditor {
public:
    enum class Focus { None, NameBox, MaskBox };

    FileTypeEditor(std::string appFolder, FilterSetTable table, MessageService& messages,
                   std::function<void()> beep);

    // The window the questions and messages belong to.
    void SetParent(QWidget* parent) { parent_ = parent; }

    const FilterSetTable& Table() const { return table_; }

    // The set list: one row a set, bound to its entry of the table.
    int RowCount() const { return static_cast<int>(rows_.size()); }
    int SetOfRow(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    QString RowText(int row) const;
    int SelectedRow() const { return selectedRow_; }

    // The edit panel.
    const QString& NameText() const { return nameText_; }
    const QString& MaskText() const { return maskText_; }
    const std::vector<QString>& Masks() const { return masks_; }
    int SelectedMask() const { return selectedMask_; }
    int ShownSet() const { return shownSet_; }
    bool SetChanged() const { return setChanged_; }

    bool PanelEnabled() const { return panelEnabled_; }
    bool EditSetEnabled() const { return editSetEnabled_; }
    bool DeleteSetEnabled() const { return deleteSetEnabled_; }
    bool AddMaskEnabled() const { return addMaskEnabled_; }
    bool RemoveMaskEnabled() const { return removeMaskEnabled_; }
    bool StoreSetEnabled() const { return storeSetEnabled_; }
    bool CancelSetEnabled() const { return cancelSetEnabled_; }

    // Where the focus should go after the last action; asking clears it.
    Focus TakeFocus();
    // FileType.txt was written.
    bool Saved() const { return saved_; }

    // A click on the set list (or a move of its selection), -1 for no row.
    void ClickSet(int row);
    // A double click on the set list, or "編輯指定專案".
    void EditSet();
    // "加入新的專案".
    void NewSet();
    // Typing in the name box and in the mask box. False when the text was refused (the
    // box keeps the text it had); the user has been told why.
    bool TypeName(const QString& text);
    bool TypeMask(const QString& text);
    // "加入指定檔名".
    void AddMask();
    // A click on the mask list.
    void ClickMask(int row);
    // "移除指定檔名".
    void RemoveMask();
    // "儲存編輯專案".
    void StoreSet();
    // "取消編輯專案".
    void CancelEdit();
    // "刪除指定專案".
    void DeleteSet();
    // "儲存專案": true when FileType.txt was written and the dialog closes.
    bool SaveAll();
    // "設定說明" and "?".
    void ShowSetsHelp();
    void ShowMaskHelp();

private:
    void EnableSetPanel(bool on);
    void MarkSetChanged(bool on);
    // Programmatic changes of the boxes count as typing when the text changes.
    void SetNameBox(const QString& text);
    void SetMaskBox(const QString& text);
    // Shows the set of the row read-only (-1: the empty panel).
    void ShowRow(int row);
    bool Refuse(const QString& text);
    int RowOfSet(int set) const;

    std::string appFolder_;
    FilterSetTable table_;
    MessageService& messages_;
    std::function<void()> beep_;
    QWidget* parent_ = nullptr;

    std::vector<int> rows_;
    int selectedRow_ = -1;
    int shownSet_ = -1;
    bool setChanged_ = false;
    QString nameText_;
    QString maskText_;
    std::vector<QString> masks_;
    int selectedMask_ = -1;

    bool panelEnabled_ = false;
    bool editSetEnabled_ = false;
    bool deleteSetEnabled_ = false;
    bool addMaskEnabled_ = false;
    bool removeMaskEnabled_ = false;
    bool storeSetEnabled_ = false;
    bool cancelSetEnabled_ = false;
    Focus focus_ = Focus::None;
    bool saved_ = false;
};

}  // namespace tessivar::app
