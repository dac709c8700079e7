// The job editor by keyboard: an access key on each page, button, box and captioned field,
// unique among the controls shown together (the list mode's and the job mode's buttons are
// never shown at once, nor are two pages), F1 for the help of a row, and Tab in the order
// of the layout.
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <map>

#include "ui/frm_set.h"
#include "ui/keyboard_access.h"

namespace tessivar::ui {

namespace {

// The help button of the row each control lies in.
const std::map<QString, int>& HelpOfControl() {
    static const std::map<QString, int> help = {
        {QStringLiteral("ComJobType"), 5},    {QStringLiteral("ChkType"), 5},
        {QStringLiteral("txtDesc"), 2},       {QStringLiteral("txtSrc"), 3},
        {QStringLiteral("btnBrowseSrc"), 3},  {QStringLiteral("txtDest"), 4},
        {QStringLiteral("btnBrowseDest"), 4}, {QStringLiteral("cboFF"), 6},
        {QStringLiteral("chkExc"), 7},        {QStringLiteral("chkSubDirs"), 8},
        {QStringLiteral("PicBackupType"), 9}, {QStringLiteral("chkVersions"), 10},
        {QStringLiteral("FraKeep"), 11},
    };
    return help;
}

// Each page's help where no row's help fits: the list's, the backup mode's, the schedule's,
// the versions'.
int PageHelp(app::EditorPage page) {
    switch (page) {
        case app::EditorPage::List:
            return 1;
        case app::EditorPage::Job:
            return 9;
        case app::EditorPage::Schedule:
            return 0;
        case app::EditorPage::Versions:
            return 10;
    }
    return 0;
}

}  // namespace

void FrmSet::ShowHelpOfFocus() {
    int help = PageHelp(rules_.State().Page);
    for (const QWidget* widget = QApplication::focusWidget(); widget != nullptr && widget != this;
         widget = widget->parentWidget()) {
        if (const auto found = HelpOfControl().find(widget->objectName());
            found != HelpOfControl().end()) {
            help = found->second;
            break;
        }
    }
    if (QPushButton* button = helpButtons_[static_cast<std::size_t>(help)]; button->isEnabled()) {
        button->click();
    }
}

void FrmSet::SetUpKeyboard() {
    // The "?" buttons beside the rows have no access key of their own: F1 is the help of
    // the row that has the keyboard.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &FrmSet::ShowHelpOfFocus);
    for (const auto& [label, picker] :
         {std::pair{"Label5", &datePicker_}, std::pair{"Label6", &timePicker_}}) {
        findChild<QLabel*>(QString::fromUtf8(label))->setBuddy(picker->Control());
    }
    // Each count list lies inside its sentence, which leads to it.
    for (QLabel* sentence : countLabels_) {
        sentence->setBuddy(sentence->findChild<QComboBox*>());
    }
    // btnSave's key follows its caption (Refresh).
    AddAccessKeys(this, {
                            {"Image1(0)", '1'},
                            {"Image1(1)", '2'},
                            {"Image1(2)", '3'},
                            {"Image1(3)", '4'},
                            {"btnCancel", 'Z'},
                            {"btnCancelJob", 'C'},
                            {"btnSaveJob", 'A'},
                            // The list page.
                            {"btnUp", 'U'},
                            {"btnDown", 'D'},
                            {"btnNew", 'N'},
                            {"btnEdit", 'E'},
                            {"btnDel", 'R'},
                            // The job page.
                            {"lblJobType", 'Y'},
                            {"ChkType", 'K'},
                            {"lblDesc", 'M'},
                            {"lblSrc", 'S'},
                            {"btnBrowseSrc", 'B'},
                            {"lblDest", 'T'},
                            {"btnBrowseDest", 'W'},
                            {"lblFF", 'F'},
                            {"chkExc", 'X'},
                            {"chkSubDirs", 'U'},
                            {"OptType(0)", 'L'},
                            {"OptType(1)", 'I'},
                            {"chkDateTime", 'H'},
                            {"chkSize", 'Z'},
                            {"chkNewerOnly", 'J'},
                            {"OptType(2)", 'O'},
                            {"chkRecycle", 'G'},
                            // The schedule page.
                            {"btnSched", 'E'},
                            {"CmdSave", 'V'},
                            {"LblTime", 'P'},
                            {"Label5", 'D'},
                            {"Label6", 'M'},
                            // The count lists in their sentences: minutes to months.
                            {"Lb1", 'I'},
                            {"Lb2", 'H'},
                            {"Lb3", 'Y'},
                            {"Lb4", 'K'},
                            {"Lb5", 'N'},
                            // Sunday to Saturday.
                            {"chkDOW(1)", 'S'},
                            {"chkDOW(2)", 'O'},
                            {"chkDOW(3)", 'U'},
                            {"chkDOW(4)", 'W'},
                            {"chkDOW(5)", 'R'},
                            {"chkDOW(6)", 'F'},
                            {"chkDOW(7)", 'T'},
                            // The versions page: the box, then the rules top down.
                            {"chkVersions", 'V'},
                            {"lblKeep(0)", 'N'},
                            {"lblKeep(1)", 'D'},
                            {"lblKeep(2)", 'W'},
                            {"lblKeep(3)", 'M'},
                            {"lblKeep(4)", 'Y'},
                            {"lblKeep(5)", 'G'},
                        });
    // The sentences grew by their keys: none is cut short.
    for (QLabel* sentence : countLabels_) {
        sentence->setMinimumWidth(sentence->sizeHint().width());
    }
    ChainTabOrder(this, {
                            "Image1(0)",
                            "Image1(1)",
                            "Image1(2)",
                            "Image1(3)",
                            // The list page.
                            "lstJobs",
                            "btnUp",
                            "btnDown",
                            "btnNew",
                            "btnEdit",
                            "btnDel",
                            "CmdHelp(1)",
                            // The job page, row by row.
                            "ComJobType",
                            "ChkType",
                            "CmdHelp(5)",
                            "txtDesc",
                            "CmdHelp(2)",
                            "txtSrc",
                            "btnBrowseSrc",
                            "CmdHelp(3)",
                            "txtDest",
                            "btnBrowseDest",
                            "CmdHelp(4)",
                            "cboFF",
                            "CmdHelp(6)",
                            "chkExc",
                            "CmdHelp(7)",
                            "chkSubDirs",
                            "CmdHelp(8)",
                            "OptType(0)",
                            "OptType(1)",
                            "chkDateTime",
                            "chkSize",
                            "chkNewerOnly",
                            "OptType(2)",
                            "chkRecycle",
                            "CmdHelp(9)",
                            // The schedule page, top down.
                            "btnSched",
                            "CmdSave",
                            "CmdHelp(0)",
                            "ComTime",
                            "cboMins",
                            "cboHours",
                            "cboDays",
                            "cboWeeks",
                            "cboMonths",
                            "DatePicker",
                            "TimePicker",
                            "chkDOW(1)",
                            "chkDOW(2)",
                            "chkDOW(3)",
                            "chkDOW(4)",
                            "chkDOW(5)",
                            "chkDOW(6)",
                            "chkDOW(7)",
                            // The versions page.
                            "chkVersions",
                            "CmdHelp(10)",
                            "txtKeep(0)",
                            "txtKeep(1)",
                            "txtKeep(2)",
                            "txtKeep(3)",
                            "txtKeep(4)",
                            "txtKeep(5)",
                            "CmdHelp(11)",
                            // The two button slots.
                            "btnSave",
                            "btnCancelJob",
                            "btnCancel",
                            "btnSaveJob",
                        });
}

}  // namespace tessivar::ui
