// FrmSet, the job editor: a modal dialog with four pages (the job list, one job, its
// schedule, its versions). The rules live in app::JobEditor; this class builds the controls,
// forwards the user's actions to the rules and shows their state.
#pragma once

#include "ui/browse_for_folder.h"

#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "app/job_editor/editor_services.h"
#include "app/job_editor/job_editor.h"
#include "jobs/filter_sets.h"
#include "ui/cls_date.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace tessivar::ui {

class FrmSet final : public QDialog {
    Q_OBJECT

public:
    // Services left empty are filled with the real ones: the beep, Qt's folder dialog,
    // the home folder and the desktop's folders for the job types. `parent` of the
    // services becomes this dialog.
    FrmSet(JobSession& session, const FilterSetTable& filterSets, app::EditorServices services,
           QWidget* parent = nullptr);
    ~FrmSet() override;

    // Opens the editor modally over the session's job file, which the caller has just
    // written. currentRow is the main window's selected row (-1: none); jobIndex >= 0 opens
    // that job on the job page at once. True when the editor wrote the job file: the
    // caller reloads it in any case.
    static bool Edit(QWidget* parent, JobSession& session, const FilterSetTable& filterSets,
                     int jobIndex, int currentRow, const app::EditorServices& services);

    // Loading the dialog: the jobs of the job file, the main window's row selected.
    void Load(int currentRow);
    void BeginEdit(int jobIndex);
    void EnableMain(bool enabled);
    // cboFF refilled, the set named `name` current.
    void FillFilterSetList(const std::string& name);

    app::JobEditor& Rules() { return rules_; }
    const ClsDate& DatePicker() const { return datePicker_; }
    const ClsDate& TimePicker() const { return timePicker_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildListPage();
    QWidget* BuildJobPage();
    QWidget* BuildSchedulePage();
    QWidget* BuildVersionsPage();
    QPushButton* HelpButton(int i, const char* about, QWidget* parent);
    // The rules changed: every control shows their state.
    void Refresh();
    void RefreshListPage();
    void RefreshJobPage();
    void RefreshSchedulePage();
    void RefreshVersionsPage();
    // Runs a user action on the rules, then shows the result.
    template <typename Action>
    void Do(Action action);
    void Finish(int result);
    // Access keys, F1 and the Tab order, once every control exists.
    void SetUpKeyboard();
    // F1: the help button of the row that has the keyboard (else the page's).
    void ShowHelpOfFocus();

    app::EditorServices services_;
    DialogFolderPicker defaultFolders_;
    app::JobEditor rules_;
    bool refreshing_ = false;
    bool finishing_ = false;

    std::array<QToolButton*, app::kEditorPages.size()> pageButtons_{};
    QStackedWidget* pages_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnSaveJob_ = nullptr;
    QPushButton* btnCancelJob_ = nullptr;

    QListWidget* jobList_ = nullptr;
    QPushButton* btnUp_ = nullptr;
    QPushButton* btnDown_ = nullptr;
    QPushButton* btnNew_ = nullptr;
    QPushButton* btnEdit_ = nullptr;
    QPushButton* btnDel_ = nullptr;

    QComboBox* jobTypeList_ = nullptr;
    QCheckBox* jobTypeBox_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* sourceEdit_ = nullptr;
    QLineEdit* destinationEdit_ = nullptr;
    QComboBox* filterSetList_ = nullptr;
    QCheckBox* excludeBox_ = nullptr;
    QCheckBox* subFoldersBox_ = nullptr;
    std::array<QRadioButton*, 3> backupOptionButtons_{};
    QCheckBox* compareTimeBox_ = nullptr;
    QCheckBox* compareSizeBox_ = nullptr;
    QCheckBox* newerOnlyBox_ = nullptr;
    QCheckBox* recycleBox_ = nullptr;
    std::array<QPushButton*, app::kHelpCount> helpButtons_{};
    // The controls the job page's group enables: all of the job page but the compare
    // boxes and chkRecycle; on the schedule page all but the count lists and the buttons.
    std::vector<QWidget*> jobPageGroup_;

    QPushButton* setTimeButton_ = nullptr;
    QPushButton* storeScheduleButton_ = nullptr;
    QGroupBox* scheduleGroup_ = nullptr;
    QComboBox* unitList_ = nullptr;
    std::array<QComboBox*, app::kUnitCount> countLists_{};
    std::array<QLabel*, app::kUnitCount> countLabels_{};
    std::array<QCheckBox*, 7> weekdayBoxes_{};
    std::vector<QWidget*> schedulePageGroup_;
    ClsDate datePicker_;
    ClsDate timePicker_;

    QCheckBox* versionsBox_ = nullptr;
    std::array<QLineEdit*, app::kKeepFieldCount> keepEdits_{};
    std::vector<QWidget*> versionsPageGroup_;
};

}  // namespace tessivar::ui
