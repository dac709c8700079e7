/*
 * The job editor: four page buttons down the left beside a stack of four pages (job list, job
 * settings, schedule, kept versions) and two button slots. Every decision is made by rules_, a
 * JobEditor built on the session, the filter sets and the services. Controls report actions
 * through Do, which runs the action and then Refresh. Refresh copies the editor's state into every
 * control with refreshing_ set, so the signals it raises are ignored. Edit builds and runs the
 * dialog modally; only Finish lets it close.
 */
#include "ui/frm_set.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "app/job_editor/job_editor_texts.h"
#include "app/main_window/readable_colours.h"
#include "ui/keyboard_access.h"
#include "ui/program_glyphs.h"

namespace tessivar::ui {

namespace {

// The accents of the coloured texts; each is shown in a shade that stands out from the
// palette's background (see SetTextColour).
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kDarkRed(128, 0, 0);

// Both overloads read UTF-8: one takes engine and rules strings, the other takes literals and
// caption constants.
QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The accent in the shade that reads on both backgrounds of the palette (a field's and the
// panel's), light or dark. A disabled control keeps the palette's own disabled text.
void SetTextColour(QWidget* widget, const QColor& accent) {
    QPalette palette = widget->palette();
    // The accent is first adjusted against the field background and the result again against the
    // panel background, so a single shade serves both. Only the Active and Inactive groups are
    // set.
    const QColor shade = app::ReadableOn(app::ReadableOn(accent, palette.color(QPalette::Base)),
                                         palette.color(QPalette::Window));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, shade);
        palette.setColor(group, QPalette::WindowText, shade);
    }
    widget->setPalette(palette);
}

// Sets the object name, which findChild and the Image1(n), OptType(n) style names rely on, and the
// accessible name. It returns the same pointer, so a control is made and named in one expression.
template <typename W>
W* Named(W* widget, const QString& name, const QString& accessibleName) {
    widget->setObjectName(name);
    widget->setAccessibleName(accessibleName);
    return widget;
}

// A label naming the control beside it, for the eye and for a screen reader.
QLabel* Caption(const char* text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(Text(text), parent);
    label->setObjectName(name);
    return label;
}

// The caption without its colon and the blanks between its characters, as a control's
// accessible name.
QString Spoken(const char* caption) {
    QString text = Text(caption);
    // Only ASCII blanks and the full-width colon go, so "專 案 名 稱 ：" is spoken as "專案名稱".
    text.remove(QLatin1Char(' '));
    text.remove(QStringLiteral("："));
    return text;
}

// Writing only when the text differs keeps the cursor and selection where they are and raises no
// textChanged on a refresh that changes nothing.
void SetLineText(QLineEdit* edit, const std::string& utf8) {
    const QString text = Text(utf8);
    if (edit->text() != text) {
        edit->setText(text);
    }
}

// After a refused change the field shows its old text again; the cursor and the selection
// go back to where the keystroke or the paste found them, so that the typing goes on there.
// What changed lies between the texts' common start and common end.
void RestoreCursorAfterRefusal(QLineEdit* edit, const QString& refused) {
    const QString old = edit->text();
    qsizetype start = 0;
    // Example of a typed key: old "abc" and refused "abXc" give start 2 and end 1, so replaced = 3
    // - 1 - 2 = 0 and the cursor returns to 2, where X was typed. Example of a paste: old "abcd"
    // and refused "aZd" give start 1 and end 1, so replaced = 2 and "bc", the text the paste
    // replaced, is selected again.
    while (start < old.size() && start < refused.size() && old[start] == refused[start]) {
        ++start;
    }
    qsizetype end = 0;
    // The common end is counted only within what follows the common start of each text, so the two
    // counts never overlap. With old "aa" and refused "aaa", start is 2 and end stays 0.
    while (end < old.size() - start && end < refused.size() - start &&
           old[old.size() - 1 - end] == refused[refused.size() - 1 - end]) {
        ++end;
    }
    const qsizetype replaced = old.size() - end - start;
    if (replaced > 0) {
        edit->setSelection(static_cast<int>(start), static_cast<int>(replaced));
    } else {
        edit->setCursorPosition(static_cast<int>(start));
    }
}

// Copies the calendar and clock fields one by one; milliseconds are dropped.
CivilDateTime CivilOf(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return CivilDateTime{date.year(), date.month(),  date.day(),
                         time.hour(), time.minute(), time.second()};
}

// Fills each service the caller left empty: the beep becomes QApplication::beep, the folder picker
// becomes the dialog's own, the home folder becomes QDir::homePath and the preset folder becomes
// StandardPresetFolder. The parent is always set to this dialog.
app::EditorServices WithDefaults(app::EditorServices services, QWidget* dialog,
                                 app::FolderPicker* folders) {
    services.parent = dialog;
    if (!services.beep) {
        services.beep = &QApplication::beep;
    }
    if (services.folders == nullptr) {
        services.folders = folders;
    }
    if (services.HomeFolder.empty()) {
        services.HomeFolder = QDir::homePath().toStdString();
    }
    if (!services.presetFolder) {
        services.presetFolder = &app::StandardPresetFolder;
    }
    return services;
}

}  // namespace

// rules_ is given services_ only after WithDefaults has filled it, so every service the editor
// uses is already set when it is built.
FrmSet::FrmSet(JobSession& session, const FilterSetTable& filterSets, app::EditorServices services,
               QWidget* parent)
    : QDialog(parent),
      services_(WithDefaults(std::move(services), this, &defaultFolders_)),
      rules_(session, filterSets, services_) {
    setObjectName(QStringLiteral("FrmSet"));
    setWindowTitle(Text(app::kEditorTitle));
    setAccessibleName(windowTitle());
    // No buttons in the title bar: the dialog is left through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    // The page icons down the left edge.
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("picPages"));
    auto* stripLayout = new QVBoxLayout(strip);
    auto* pageGroup = new QButtonGroup(this);
    // The glyphs are indexed by page number, so their order must follow PageNumber for each page.
    const Glyph icons[] = {Glyph::List, Glyph::Folder, Glyph::Scheduler, Glyph::Restore};
    for (const app::EditorPage editorPage : app::kEditorPages) {
        const int page = app::PageNumber(editorPage);
        auto* button = Named(new QToolButton(strip), QStringLiteral("Image1(%1)").arg(page),
                             Text(app::PageCaption(editorPage)));
        button->setText(button->accessibleName());
        button->setIcon(PanelGlyphIcon(icons[page], palette()));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        pageGroup->addButton(button, page);
        stripLayout->addWidget(button);
        // pageButtons_ is indexed by page number as well; Refresh checks the button of the page on
        // show.
        pageButtons_[static_cast<std::size_t>(page)] = button;
    }
    stripLayout->addStretch();
    // idToggled rather than idClicked: a screen reader's Toggle action does not click.
    connect(pageGroup, &QButtonGroup::idToggled, this, [this](int page, bool checked) {
        // Only the newly checked button acts. The unchecking of the old one is ignored, as is any
        // id PageAt does not know.
        if (const std::optional<app::EditorPage> shown = app::PageAt(page); checked && shown) {
            Do([&] { rules_.ShowPage(*shown); });
        }
    });

    // The content area: one panel at a time, the two button slots below.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("picContent"));
    content->setAutoFillBackground(true);
    // The panel is a field's background, as the palette gives it: near-white in a light
    // palette, dark in a dark one.
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    content->setPalette(palette);
    auto* contentLayout = new QVBoxLayout(content);
    // Pages are added in the order of their page numbers, because Refresh selects the stack's
    // index with PageNumber.
    pages_ = new QStackedWidget(content);
    pages_->addWidget(BuildListPage());
    pages_->addWidget(BuildJobPage());
    pages_->addWidget(BuildSchedulePage());
    pages_->addWidget(BuildVersionsPage());
    contentLayout->addWidget(pages_);

    auto* buttonSlots = new QHBoxLayout;
    buttonSlots->addStretch();
    const auto button = [&](const char* name, const char* caption) {
        auto* b = Named(new QPushButton(Text(caption), content), Text(name), Text(caption));
        b->setAutoDefault(false);
        buttonSlots->addWidget(b);
        return b;
    };
    // Left slot, then right slot; each shows one of its two buttons.
    btnSave_ = button("btnSave", app::kCaptionClose);
    btnCancelJob_ = button("btnCancelJob", app::kCaptionClose);
    btnCancel_ = button("btnCancel", app::kCaptionDiscard);
    btnSaveJob_ = button("btnSaveJob", app::kCaptionApply);
    contentLayout->addLayout(buttonSlots);
    // This does not go through Do: when SaveAndClose succeeds the dialog ends without a refresh,
    // and when it fails Refresh shows what the editor left.
    connect(btnSave_, &QPushButton::clicked, this, [this] {
        if (rules_.SaveAndClose()) {
            Finish(QDialog::Accepted);
        } else {
            Refresh();
        }
    });
    // Nothing is written: the job file keeps what it held when the dialog opened.
    connect(btnCancel_, &QPushButton::clicked, this, [this] { Finish(QDialog::Rejected); });
    connect(btnSaveJob_, &QPushButton::clicked, this, [this] { Do([&] { rules_.Apply(); }); });
    connect(btnCancelJob_, &QPushButton::clicked, this, [this] { Do([&] { rules_.CloseJob(); }); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(content, 1);

    // CreatePickers.
    datePicker_.SetPictureBox(findChild<QFrame*>(QStringLiteral("picDate")));
    datePicker_.SetStyle(ClsDate::kLongDate);
    datePicker_.Create();
    timePicker_.SetPictureBox(findChild<QFrame*>(QStringLiteral("picTime")));
    timePicker_.SetStyle(ClsDate::kTime);
    timePicker_.Create();
    for (ClsDate* picker : {&datePicker_, &timePicker_}) {
        QDateTimeEdit* control = picker->Control();
        control->setObjectName(picker == &datePicker_ ? QStringLiteral("DatePicker")
                                                      : QStringLiteral("TimePicker"));
        control->setAccessibleName(picker == &datePicker_ ? Spoken("開始備份日期：")
                                                          : Spoken("開始備份時間："));
        // Each picker's control joins the schedule page's group, so it is enabled and disabled
        // with the page's other controls.
        schedulePageGroup_.push_back(control);
        connect(control, &QDateTimeEdit::dateTimeChanged, this,
                [this, picker](const QDateTime& value) {
                    // The value changes Refresh makes through SetValue land here too and are
                    // dropped. Only the user's changes reach the schedule, the date picker's as a
                    // date and the time picker's as a time.
                    if (refreshing_) {
                        return;
                    }
                    Do([&] {
                        if (picker == &datePicker_) {
                            rules_.Schedule().SetDate(CivilOf(value));
                        } else {
                            rules_.Schedule().SetTime(CivilOf(value));
                        }
                    });
                });
    }

    // The first Refresh comes before sizing, so the fixed size is taken from the controls as the
    // loaded state shows them.
    SetUpKeyboard();
    Refresh();
    adjustSize();
    setFixedSize(sizeHint());
}

FrmSet::~FrmSet() = default;

// i is both the help topic passed to ShowHelp and the slot in helpButtons_. The button is as wide
// as a "?" plus 16 pixels.
QPushButton* FrmSet::HelpButton(int i, const char* about, QWidget* parent) {
    auto* help = Named(new QPushButton(QStringLiteral("?"), parent),
                       QStringLiteral("CmdHelp(%1)").arg(i), Text(about));
    help->setToolTip(Text(about));
    help->setAutoDefault(false);
    help->setFixedWidth(help->fontMetrics().horizontalAdvance(QStringLiteral("?")) + 16);
    connect(help, &QPushButton::clicked, this, [this, i] { Do([&] { rules_.ShowHelp(i); }); });
    helpButtons_[static_cast<std::size_t>(i)] = help;
    return help;
}

QWidget* FrmSet::BuildListPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("IE1"));
    auto* layout = new QVBoxLayout(page);
    jobList_ = Named(new QListWidget(page), QStringLiteral("lstJobs"),
                     Text(app::PageCaption(app::EditorPage::List)));
    SetTextColour(jobList_, kBlue);
    jobList_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(jobList_);
    // Changes of the current row raised by Refresh's setCurrentRow are skipped; only the user's
    // moves are reported.
    connect(jobList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!refreshing_) {
            Do([&] { rules_.ClickRow(row); });
        }
    });
    // A click on a row that is already current changes no current row, so the click is reported on
    // its own.
    connect(jobList_, &QListWidget::itemClicked, this,
            [this] { Do([&] { rules_.ClickRow(jobList_->currentRow()); }); });
    connect(jobList_, &QListWidget::itemDoubleClicked, this, [this] {
        // A double click selects the row and starts editing within one Do, so there is a single
        // refresh after both.
        Do([&] {
            rules_.ClickRow(jobList_->currentRow());
            rules_.EditSelected();
        });
    });

    auto* buttons = new QHBoxLayout;
    // Each list button calls a JobEditor member through a member pointer, inside Do.
    const auto button = [&](const char* name, const char* caption, const char* spoken,
                            void (app::JobEditor::*action)()) {
        auto* b = Named(new QPushButton(Text(caption), page), Text(name), Text(spoken));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                [this, action] { Do([&] { (rules_.*action)(); }); });
        return b;
    };
    btnUp_ = button("btnUp", "↑", "往上移動", &app::JobEditor::MoveUp);
    btnDown_ = button("btnDown", "↓", "往下移動", &app::JobEditor::MoveDown);
    btnNew_ = button("btnNew", "新增備份", "新增備份", &app::JobEditor::NewJob);
    btnEdit_ = button("btnEdit", "編輯備份", "編輯備份", &app::JobEditor::EditSelected);
    btnDel_ = button("btnDel", "移除備份", "移除備份", &app::JobEditor::RemoveJob);
    buttons->addStretch();
    buttons->addWidget(HelpButton(1, "備份清單說明", page));
    layout->addLayout(buttons);
    return page;
}

QWidget* FrmSet::BuildJobPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("IE2"));
    auto* grid = new QGridLayout(page);
    // Every control added through group is enabled and disabled together by RefreshJobPage.
    const auto group = [this](QWidget* widget) {
        jobPageGroup_.push_back(widget);
        return widget;
    };
    const auto textRow = [&](int row, const char* caption, const char* labelName, QWidget* field) {
        QLabel* label = Caption(caption, Text(labelName), page);
        // As the field's buddy, the label passes its access key on to the field.
        label->setBuddy(field);
        grid->addWidget(group(label), row, 0);
    };

    // Row 1: the job type.
    jobTypeList_ = Named(new QComboBox(page), QStringLiteral("ComJobType"), Spoken("專案類型"));
    for (const char* entry : app::kJobTypeEntries) {
        jobTypeList_->addItem(Text(entry));
    }
    jobTypeBox_ = Named(new QCheckBox(QStringLiteral("請先勾選此按鈕再設定"), page),
                        QStringLiteral("ChkType"), QStringLiteral("請先勾選此按鈕再設定"));
    textRow(0, "專 案 類 型 ：", "lblJobType", jobTypeList_);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(group(jobTypeList_), 1);
    typeRow->addWidget(group(jobTypeBox_));
    grid->addLayout(typeRow, 0, 1);
    grid->addWidget(group(HelpButton(5, "專案類型說明", page)), 0, 2);
    // Boxes are bound to toggled rather than clicked: a screen reader's Toggle action checks
    // a box without clicking it. The program's own changes happen during a refresh, which
    // Do ignores.
    connect(jobTypeBox_, &QAbstractButton::toggled, this,
            [this](bool checked) { Do([&] { rules_.ClickJobTypeBox(checked); }); });
    // activated fires only on the user's choice, so the index Refresh sets is never reported back.
    connect(jobTypeList_, qOverload<int>(&QComboBox::activated), this,
            [this](int entry) { Do([&] { rules_.ChooseJobType(entry); }); });

    // Rows 2 to 4: the name and the two folders.
    const auto lineEdit = [&](const char* name, const char* caption, const QColor& colour,
                              app::TypedField field) {
        auto* edit = Named(new QLineEdit(page), Text(name), Spoken(caption));
        SetTextColour(edit, colour);
        connect(edit, &QLineEdit::textChanged, this, [this, edit, field](const QString& text) {
            if (!refreshing_) {
                bool accepted = true;
                // Do runs SetText and then Refresh, and Refresh has already put the editor's text
                // back when the refusal is seen. RestoreCursorAfterRefusal therefore compares that
                // restored text with the refused one.
                Do([&] { accepted = rules_.SetText(field, text.toStdString()); });
                if (!accepted) {
                    RestoreCursorAfterRefusal(edit, text);
                }
            }
        });
        return edit;
    };
    nameEdit_ = lineEdit("txtDesc", "專 案 名 稱 ：", kRed, app::TypedField::Name);
    // The name field's focus events pass through eventFilter, which selects its whole text.
    nameEdit_->installEventFilter(this);
    textRow(1, "專 案 名 稱 ：", "lblDesc", nameEdit_);
    grid->addWidget(group(nameEdit_), 1, 1);
    grid->addWidget(group(HelpButton(2, "專案名稱說明", page)), 1, 2);

    sourceEdit_ = lineEdit("txtSrc", "來源資料夾：", kBlue, app::TypedField::Source);
    destinationEdit_ = lineEdit("txtDest", "目標資料夾：", kDarkRed, app::TypedField::Destination);
    const auto folderRow = [&](int row, const char* caption, const char* labelName, QLineEdit* edit,
                               const char* browseName, int help, const char* about,
                               void (app::JobEditor::*browse)()) {
        textRow(row, caption, labelName, edit);
        auto* line = new QHBoxLayout;
        line->addWidget(group(edit), 1);
        auto* browseButton = Named(new QPushButton(QStringLiteral("..."), page), Text(browseName),
                                   Spoken(caption) + QStringLiteral("瀏覽"));
        browseButton->setAutoDefault(false);
        browseButton->setToolTip(browseButton->accessibleName());
        connect(browseButton, &QPushButton::clicked, this,
                [this, browse] { Do([&] { (rules_.*browse)(); }); });
        line->addWidget(group(browseButton));
        grid->addLayout(line, row, 1);
        grid->addWidget(group(HelpButton(help, about, page)), row, 2);
    };
    folderRow(2, "來源資料夾：", "lblSrc", sourceEdit_, "btnBrowseSrc", 3, "來源資料夾說明",
              &app::JobEditor::BrowseSource);
    folderRow(3, "目標資料夾：", "lblDest", destinationEdit_, "btnBrowseDest", 4, "目標資料夾說明",
              &app::JobEditor::BrowseDestination);

    // Row 5: the file types, chosen from the sets or typed.
    filterSetList_ = Named(new QComboBox(page), QStringLiteral("cboFF"), Spoken("檔 案 類 型 ："));
    filterSetList_->setEditable(true);
    filterSetList_->setInsertPolicy(QComboBox::NoInsert);
    // Typed masks stay as typed: no completion into a set's name.
    filterSetList_->setCompleter(nullptr);
    SetTextColour(filterSetList_, kBlue);
    textRow(4, "檔 案 類 型 ：", "lblFF", filterSetList_);
    grid->addWidget(group(filterSetList_), 4, 1);
    grid->addWidget(group(HelpButton(6, "檔案類型說明", page)), 4, 2);
    // Typed text counts here, by keys or by a screen reader (which changes the text without
    // a key, so textEdited would miss it). Choosing an item also sets the text to the item's,
    // and is its own action.
    connect(filterSetList_->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        const int item = filterSetList_->currentIndex();
        // A text equal to the chosen item's is the item being chosen, which activated reports. Any
        // other text, or any text while no item is current, counts as typed.
        if (!refreshing_ && (item < 0 || text != filterSetList_->itemText(item))) {
            bool accepted = true;
            Do([&] { accepted = rules_.SetText(app::TypedField::Filter, text.toStdString()); });
            if (!accepted) {
                RestoreCursorAfterRefusal(filterSetList_->lineEdit(), text);
            }
        }
    });
    connect(filterSetList_, qOverload<int>(&QComboBox::activated), this,
            [this](int item) { Do([&] { rules_.ChooseFilterSet(item); }); });

    // Row 6: the two boxes.
    excludeBox_ = Named(new QCheckBox(QStringLiteral("我不要備份我所指定的檔案類型"), page),
                        QStringLiteral("chkExc"), QStringLiteral("我不要備份我所指定的檔案類型"));
    subFoldersBox_ =
        Named(new QCheckBox(QStringLiteral("備份子目錄的所有檔案與目錄"), page),
              QStringLiteral("chkSubDirs"), QStringLiteral("備份子目錄的所有檔案與目錄"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(group(excludeBox_));
    boxes->addWidget(group(HelpButton(7, "排除檔案類型說明", page)));
    boxes->addStretch();
    boxes->addWidget(group(subFoldersBox_));
    boxes->addWidget(group(HelpButton(8, "備份子目錄說明", page)));
    grid->addLayout(boxes, 5, 0, 1, 3);
    connect(excludeBox_, &QAbstractButton::toggled, this,
            [this](bool checked) { Do([&] { rules_.ClickExclude(checked); }); });
    connect(subFoldersBox_, &QAbstractButton::toggled, this,
            [this](bool checked) { Do([&] { rules_.ClickSubFolders(checked); }); });

    // Row 7: the backup mode.
    auto* frame = Named(new QFrame(page), QStringLiteral("PicBackupType"), Spoken("備份模式"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* modes = new QGridLayout(frame);
    const char* optionTexts[] = {
        "完整備份 -- 可備份所有的檔案和資料夾 ( 建議使用 )",
        "遞增備份 -- 僅備份上次備份後所新增或修改過的檔案",
        "同步備份 -- 兩端的檔案與資料夾完全相同的備份模式",
    };
    const Glyph pictures[] = {Glyph::Disk, Glyph::Import, Glyph::Sync};
    const auto check = [&](const char* name, const char* caption) {
        return Named(new QCheckBox(Text(caption), frame), Text(name), Text(caption));
    };
    compareTimeBox_ = check("chkDateTime", "比對檔案時間與建立日期");
    compareSizeBox_ = check("chkSize", "比對檔案大小");
    newerOnlyBox_ = check("chkNewerOnly", "比對是否有新加入的檔案");
    recycleBox_ = check("chkRecycle", "同步來源項目時將刪除的檔案與資料夾直接移到資源回收筒");
    // line is the grid row: each option takes one row, the incremental option adds two rows for
    // its three boxes, and the sync option adds one row for the recycle box.
    int line = 0;
    for (int option = 0; option < 3; ++option) {
        auto* picture = new QLabel(frame);
        picture->setPixmap(PanelGlyphIcon(pictures[option], frame->palette()).pixmap(24, 24));
        auto* radio = Named(new QRadioButton(Text(optionTexts[option]), frame),
                            QStringLiteral("OptType(%1)").arg(option), Text(optionTexts[option]));
        backupOptionButtons_[static_cast<std::size_t>(option)] = radio;
        modes->addWidget(picture, line, 0);
        modes->addWidget(group(radio), line, 1, 1, 2);
        ++line;
        // toggled fires for the option being unchecked as well; only the newly checked one reports
        // its index.
        connect(radio, &QAbstractButton::toggled, this, [this, option](bool checked) {
            if (checked) {
                Do([&] { rules_.ChooseOption(option); });
            }
        });
        if (option == app::kOptionIncremental) {
            modes->addWidget(compareTimeBox_, line, 1);
            modes->addWidget(compareSizeBox_, line, 2);
            modes->addWidget(newerOnlyBox_, ++line, 1);
            ++line;
        } else if (option == app::kOptionSync) {
            modes->addWidget(recycleBox_, line++, 1, 1, 2);
        }
    }
    connect(compareTimeBox_, &QAbstractButton::toggled, this,
            [this](bool checked) { Do([&] { rules_.ClickCompareTime(checked); }); });
    connect(compareSizeBox_, &QAbstractButton::toggled, this,
            [this](bool checked) { Do([&] { rules_.ClickCompareSize(checked); }); });
    connect(newerOnlyBox_, &QAbstractButton::toggled, this,
            [this](bool checked) { Do([&] { rules_.ClickNewerOnly(checked); }); });
    connect(recycleBox_, &QAbstractButton::toggled, this,
            [this](bool checked) { Do([&] { rules_.ClickRecycle(checked); }); });
    grid->addWidget(group(frame), 6, 0, 1, 2);
    grid->addWidget(group(HelpButton(9, "備份模式說明", page)), 6, 2, Qt::AlignTop);
    grid->setRowStretch(7, 1);
    return page;
}

QWidget* FrmSet::BuildSchedulePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("IE3"));
    auto* layout = new QVBoxLayout(page);
    const auto group = [this](QWidget* widget) {
        schedulePageGroup_.push_back(widget);
        return widget;
    };

    auto* buttons = new QHBoxLayout;
    setTimeButton_ = Named(new QPushButton(QStringLiteral("設定時間"), page),
                           QStringLiteral("btnSched"), QStringLiteral("設定時間"));
    storeScheduleButton_ = Named(new QPushButton(QStringLiteral("儲存時間設定"), page),
                                 QStringLiteral("CmdSave"), QStringLiteral("儲存時間設定"));
    for (QPushButton* b : {setTimeButton_, storeScheduleButton_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(HelpButton(0, "時間設定說明", page));
    connect(setTimeButton_, &QPushButton::clicked, this,
            [this] { Do([&] { rules_.PressSetTime(); }); });
    connect(storeScheduleButton_, &QPushButton::clicked, this,
            [this] { Do([&] { rules_.PressSaveTime(); }); });

    scheduleGroup_ = Named(new QGroupBox(page), QStringLiteral("FamTime1"), Spoken("備份時間"));
    auto* frame = new QVBoxLayout(scheduleGroup_);
    auto* startCaption = group(Caption("正常備份日期 ( 指定您所希望自動備份的時間 )",
                                       QStringLiteral("Label21"), scheduleGroup_));
    SetTextColour(startCaption, kRed);
    frame->addWidget(startCaption);

    auto* unitRow = new QHBoxLayout;
    unitList_ =
        Named(new QComboBox(scheduleGroup_), QStringLiteral("ComTime"), QStringLiteral("排程類型"));
    for (const char* unit : app::kUnitEntries) {
        unitList_->addItem(Text(unit));
    }
    QLabel* lblTime = Caption("排程類型", QStringLiteral("LblTime"), scheduleGroup_);
    lblTime->setBuddy(unitList_);
    unitRow->addWidget(group(lblTime));
    unitRow->addWidget(group(unitList_));
    unitRow->addStretch();
    frame->addLayout(unitRow);
    connect(unitList_, qOverload<int>(&QComboBox::activated), this,
            [this](int unit) { Do([&] { rules_.Schedule().ChooseUnit(unit); }); });

    // Each count list sits in the blanks of its label's sentence.
    const char* countNames[] = {"cboMins", "cboHours", "cboDays", "cboWeeks", "cboMonths"};
    // There is one count list per unit, laid inside its label over the label's blank run.
    for (int unit = 0; unit < app::kUnitCount; ++unit) {
        const auto u = static_cast<std::size_t>(unit);
        QLabel* label =
            Caption(app::kCountLabels[u], QStringLiteral("Lb%1").arg(unit + 1), scheduleGroup_);
        // A screen reader says the sentence with the list's place in it:
        // "我要在每幾分鐘內備份一次".
        auto* list = Named(
            new QComboBox(label), Text(countNames[unit]),
            Text(app::kCountLabels[u]).replace(QStringLiteral("　　　　　"), QStringLiteral("幾")));
        // Items run from 0 to the unit's maximum, so an item's index equals its count;
        // RefreshSchedulePage sets the index straight from the count.
        for (int count = 0; count <= app::kUnitCountMax[u]; ++count) {
            list->addItem(QString::number(count));
        }
        const QFontMetrics metrics = label->fontMetrics();
        // The list starts after the words before the blank run and is as wide as the blanks, so it
        // covers them in the sentence.
        const int left = metrics.horizontalAdvance(QStringLiteral("我要在每"));
        const int width = metrics.horizontalAdvance(QStringLiteral("　　　　　"));
        const int height = list->sizeHint().height();
        // The label is made as tall as the list and wide enough for its whole text plus 8 pixels,
        // so the list is not clipped.
        label->setMinimumHeight(height);
        list->setGeometry(left, 0, width, height);
        label->setMinimumWidth(metrics.horizontalAdvance(label->text()) + 8);
        countLabels_[u] = label;
        countLists_[u] = list;
        frame->addWidget(label);
        connect(list, qOverload<int>(&QComboBox::activated), this,
                [this, unit](int count) { Do([&] { rules_.Schedule().SetCount(unit, count); }); });
    }

    // The host frames stay empty here; the constructor finds them by name and creates the pickers
    // in them.
    const auto pickerRow = [&](const char* caption, const char* labelName, const char* hostName) {
        auto* row = new QHBoxLayout;
        row->addWidget(group(Caption(caption, Text(labelName), scheduleGroup_)));
        auto* host = new QFrame(scheduleGroup_);
        host->setObjectName(Text(hostName));
        host->setMinimumWidth(220);
        row->addWidget(host);
        row->addStretch();
        frame->addLayout(row);
    };
    pickerRow("開始備份日期：", "Label5", "picDate");
    pickerRow("開始備份時間：", "Label6", "picTime");

    auto* excludedDaysGroup = Named(
        new QGroupBox(QStringLiteral("排除備份日期 ( 指定您不想備份的日期 )"), scheduleGroup_),
        QStringLiteral("Frame1"), QStringLiteral("排除備份日期"));
    group(excludedDaysGroup);
    auto* weekdays = new QGridLayout(excludedDaysGroup);
    const char* names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int weekday = 1; weekday <= 7; ++weekday) {
        auto* box = Named(new QCheckBox(Text(names[weekday - 1]), excludedDaysGroup),
                          QStringLiteral("chkDOW(%1)").arg(weekday), Text(names[weekday - 1]));
        // The seven boxes lie in rows of four: weekday 6 goes to row (6 - 1) / 4 = 1 and column (6
        // - 1) % 4 = 1.
        weekdays->addWidget(group(box), (weekday - 1) / 4, (weekday - 1) % 4);
        weekdayBoxes_[static_cast<std::size_t>(weekday - 1)] = box;
        connect(box, &QAbstractButton::toggled, this, [this, weekday](bool checked) {
            // The schedule gets weekdays from 1 to 7, while weekdayBoxes_ and page.Weekdays are
            // indexed from 0.
            Do([&] { rules_.Schedule().SetWeekday(weekday, checked); });
        });
    }
    frame->addWidget(excludedDaysGroup);

    layout->addLayout(buttons);
    layout->addWidget(scheduleGroup_);
    layout->addStretch();
    return page;
}

QWidget* FrmSet::BuildVersionsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("IE4"));
    const auto group = [this](QWidget* widget) {
        versionsPageGroup_.push_back(widget);
        return widget;
    };
    auto* layout = new QVBoxLayout(page);

    versionsBox_ = Named(new QCheckBox(Text(app::kVersionsCaption), page),
                         QStringLiteral("chkVersions"), Text(app::kVersionsCaption));
    auto* boxRow = new QHBoxLayout;
    boxRow->addWidget(group(versionsBox_));
    boxRow->addStretch();
    boxRow->addWidget(group(HelpButton(10, "保留備份版本說明", page)));
    layout->addLayout(boxRow);
    connect(versionsBox_, &QAbstractButton::toggled, this,
            [this](bool checked) { Do([&] { rules_.ClickVersions(checked); }); });

    auto* keepGroup =
        Named(new QGroupBox(QStringLiteral("保留規則 ( 空白表示不使用該規則 )"), page),
              QStringLiteral("FraKeep"), QStringLiteral("保留規則"));
    group(keepGroup);
    auto* grid = new QGridLayout(keepGroup);
    // Digits only; a count beyond the range is refused when the job is applied.
    const QRegularExpression digits(QStringLiteral("[0-9]{0,5}"));
    for (int field = 0; field < app::kKeepFieldCount; ++field) {
        const auto index = static_cast<std::size_t>(field);
        auto* edit = Named(new QLineEdit(keepGroup), QStringLiteral("txtKeep(%1)").arg(field),
                           Text(app::kKeepFieldNames[index]));
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
        // Wide enough for six digits plus 16 pixels of frame.
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
        QLabel* before = Caption(app::kKeepSentences[index][0],
                                 QStringLiteral("lblKeep(%1)").arg(field), keepGroup);
        before->setBuddy(edit);
        QLabel* after = Caption(app::kKeepSentences[index][1],
                                QStringLiteral("lblKeepUnit(%1)").arg(field), keepGroup);
        grid->addWidget(before, field, 0);
        grid->addWidget(edit, field, 1);
        grid->addWidget(after, field, 2);
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
            if (!refreshing_) {
                // Unlike the name and folder fields, a keep count is never refused here, so the
                // cursor is never moved back.
                Do([&] { rules_.SetKeepText(field, text.toStdString()); });
            }
        });
        keepEdits_[index] = edit;
    }
    grid->setColumnStretch(3, 1);
    grid->addWidget(group(HelpButton(11, "保留規則說明", keepGroup)), 0, 4);
    layout->addWidget(keepGroup);
    layout->addStretch();
    return page;
}

// Actions arriving while Refresh is setting controls are dropped, so the program's own changes
// never return to the editor. Every accepted action is followed by one full refresh.
template <typename Action>
void FrmSet::Do(Action action) {
    if (refreshing_) {
        return;
    }
    action();
    Refresh();
}

void FrmSet::Refresh() {
    // refreshing_ is held for the whole copy and cleared only at its end, so every signal raised
    // in between is ignored.
    refreshing_ = true;
    const app::JobEditorState& state = rules_.State();
    pages_->setCurrentIndex(app::PageNumber(state.Page));
    for (const app::EditorPage page : app::kEditorPages) {
        // Checking a page button here raises idToggled, which Do ignores during the refresh.
        pageButtons_[static_cast<std::size_t>(app::PageNumber(page))]->setChecked(page ==
                                                                                  state.Page);
    }
    const bool listMode = state.Mode == app::EditorMode::List;
    btnSave_->setVisible(listMode);
    btnCancel_->setVisible(listMode);
    btnCancelJob_->setVisible(!listMode);
    btnSaveJob_->setVisible(!listMode);
    // The access key follows the caption shown: C for the close caption, S for any other.
    btnSave_->setText(WithAccessKey(Text(state.SaveCaption),
                                    state.SaveCaption == app::kCaptionClose ? 'C' : 'S'));
    // A screen reader must hear what the button says now ("關　閉" or "儲 存 變 更").
    btnSave_->setAccessibleName(Text(state.SaveCaption));
    btnSave_->setEnabled(state.SaveEnabled);
    btnCancel_->setEnabled(state.CancelEnabled);
    btnSaveJob_->setEnabled(state.ApplyEnabled);
    btnCancelJob_->setEnabled(state.CloseJobEnabled);
    // Exactly one of the two is default: the apply button while the job's buttons lead, the save
    // button otherwise.
    btnSaveJob_->setDefault(state.JobButtonsDefault);
    btnSave_->setDefault(!state.JobButtonsDefault);
    RefreshListPage();
    RefreshJobPage();
    RefreshSchedulePage();
    RefreshVersionsPage();
    refreshing_ = false;
}

void FrmSet::RefreshListPage() {
    const app::JobEditorState& state = rules_.State();
    // The list is rebuilt only when its count, a row's text or a row's table index differs.
    // Otherwise the items, and with them the scroll position, stay.
    bool same = jobList_->count() == static_cast<int>(state.Rows.size());
    for (int row = 0; same && row < jobList_->count(); ++row) {
        same =
            jobList_->item(row)->text() == Text(state.Rows[static_cast<std::size_t>(row)].Text) &&
            jobList_->item(row)->data(Qt::UserRole).toInt() ==
                state.Rows[static_cast<std::size_t>(row)].TableIndex;
    }
    if (!same) {
        jobList_->clear();
        for (const app::JobListRow& row : state.Rows) {
            auto* item = new QListWidgetItem(Text(row.Text), jobList_);
            // The row's table index: the job it shows.
            item->setData(Qt::UserRole, row.TableIndex);
        }
    }
    jobList_->setCurrentRow(state.SelectedRow);
    // A negative selected row also clears whatever selection is left, so no row looks chosen.
    if (state.SelectedRow < 0) {
        jobList_->clearSelection();
    }
    jobList_->setEnabled(state.ListEnabled);
    btnNew_->setEnabled(state.NewEnabled);
    btnEdit_->setEnabled(state.EditEnabled);
    btnDel_->setEnabled(state.RemoveEnabled);
    btnUp_->setEnabled(state.UpEnabled);
    btnDown_->setEnabled(state.DownEnabled);
    // The list takes the keyboard whenever it can be used and is in view.
    if (state.ListEnabled && state.Page == app::EditorPage::List && isVisible()) {
        jobList_->setFocus();
    }
}

void FrmSet::RefreshJobPage() {
    const app::JobEditorState& state = rules_.State();
    for (QWidget* widget : jobPageGroup_) {
        widget->setEnabled(state.JobPageEnabled);
    }
    jobTypeBox_->setChecked(state.JobTypeTicked);
    jobTypeList_->setCurrentIndex(state.JobType);
    SetLineText(nameEdit_, state.Name);
    SetLineText(sourceEdit_, state.Source);
    SetLineText(destinationEdit_, state.Destination);

    // The set names are compared in order, and the list is rebuilt only when they differ.
    bool sameSets = filterSetList_->count() == static_cast<int>(state.FilterSets.Names.size());
    for (int item = 0; sameSets && item < filterSetList_->count(); ++item) {
        sameSets = filterSetList_->itemText(item) ==
                   Text(state.FilterSets.Names[static_cast<std::size_t>(item)]);
    }
    if (!sameSets) {
        filterSetList_->clear();
        for (std::size_t item = 0; item < state.FilterSets.Names.size(); ++item) {
            // Each item carries the table index of its set.
            filterSetList_->addItem(Text(state.FilterSets.Names[item]), static_cast<int>(item));
        }
    }
    // The index is set before the text, because setting the index also writes the item's text into
    // the field; the typed filter text is then put back over it.
    if (filterSetList_->currentIndex() != state.FilterSet) {
        filterSetList_->setCurrentIndex(state.FilterSet);
    }
    if (filterSetList_->currentText() != Text(state.FilterText)) {
        filterSetList_->setEditText(Text(state.FilterText));
    }

    excludeBox_->setChecked(state.Exclude);
    subFoldersBox_->setChecked(state.SubFolders);
    // Option indexes the three mode buttons, so it must lie from 0 to 2. Checking one radio
    // unchecks the others in the frame.
    backupOptionButtons_[static_cast<std::size_t>(state.Option)]->setChecked(true);
    const std::pair<QCheckBox*, app::CheckBoxState> boxes[] = {
        {compareTimeBox_, state.CompareTime},
        {compareSizeBox_, state.CompareSize},
        {newerOnlyBox_, state.NewerOnly},
        {recycleBox_, state.Recycle},
    };
    // Each dependent box takes both its tick and its enabled state from its CheckBoxState.
    for (const auto& [box, look] : boxes) {
        box->setChecked(look.Checked);
        box->setEnabled(look.Enabled);
    }
}

void FrmSet::RefreshSchedulePage() {
    const app::SchedulePageState& page = rules_.Schedule().State();
    for (QWidget* widget : schedulePageGroup_) {
        widget->setEnabled(page.ControlsEnabled);
    }
    // Help button 0 sits outside the schedule page's group and follows whether the job page is
    // enabled.
    helpButtons_[0]->setEnabled(rules_.State().JobPageEnabled);
    setTimeButton_->setEnabled(page.SetTimeEnabled);
    // The store button and the whole time group follow page.Open, whatever ControlsEnabled has set
    // before.
    storeScheduleButton_->setEnabled(page.Open);
    scheduleGroup_->setEnabled(page.Open);
    unitList_->setCurrentIndex(page.Unit);
    for (std::size_t unit = 0; unit < countLists_.size(); ++unit) {
        countLists_[unit]->setCurrentIndex(page.Counts[unit]);
        // The list lies inside its label and follows it.
        countLabels_[unit]->setEnabled(page.CountEnabled[unit]);
    }
    for (std::size_t day = 0; day < weekdayBoxes_.size(); ++day) {
        weekdayBoxes_[day]->setChecked(page.Weekdays[day]);
    }
    const auto civil = [](const CivilDateTime& c) {
        // A civil value that FromCivil rejects is shown as a default DateTime.
        return DateTime::FromCivil(c).value_or(DateTime());
    };
    // A picker without a control is skipped, and a value already shown is not set again.
    if (datePicker_.Control() != nullptr && datePicker_.Value() != civil(page.Date)) {
        datePicker_.SetValue(civil(page.Date));
    }
    if (timePicker_.Control() != nullptr && timePicker_.Value() != civil(page.Time)) {
        timePicker_.SetValue(civil(page.Time));
    }
}

void FrmSet::RefreshVersionsPage() {
    const app::VersionsPageState& page = rules_.Versions().State();
    for (QWidget* widget : versionsPageGroup_) {
        widget->setEnabled(page.ControlsEnabled);
    }
    // The box and every keep field follow the versions page's own state, as the schedule page's
    // do.
    versionsBox_->setChecked(page.Versions);
    for (std::size_t field = 0; field < keepEdits_.size(); ++field) {
        SetLineText(keepEdits_[field], page.Keep[field]);
    }
}

// Load, BeginEdit, EnableMain and FillFilterSetList each forward to the editor and then refresh
// the controls.
void FrmSet::Load(int currentRow) {
    rules_.Load(currentRow);
    Refresh();
}

void FrmSet::BeginEdit(int jobIndex) {
    rules_.BeginEdit(jobIndex);
    Refresh();
}

void FrmSet::EnableMain(bool enabled) {
    rules_.EnableMain(enabled);
    Refresh();
}

void FrmSet::FillFilterSetList(const std::string& name) {
    rules_.FillFilterSetList(name);
    Refresh();
}

bool FrmSet::Edit(QWidget* parent, JobSession& session, const FilterSetTable& filterSets,
                  int jobIndex, int currentRow, const app::EditorServices& services) {
    FrmSet dialog(session, filterSets, services, parent);
    // The current row is loaded before a job is opened for editing; a negative jobIndex leaves the
    // dialog on its list.
    dialog.Load(currentRow);
    if (jobIndex >= 0) {
        dialog.BeginEdit(jobIndex);
    }
    dialog.exec();
    // The result is whether the job file was written, whatever exec returned.
    return dialog.rules_.FileWritten();
}

void FrmSet::Finish(int result) {
    // finishing_ is set before done, so closeEvent lets the closing through.
    finishing_ = true;
    done(result);
}

void FrmSet::reject() {
    // Esc and other rejects go to the editor: when Escape allows it the dialog ends as Rejected,
    // otherwise the controls show the editor's new state.
    if (rules_.Escape()) {
        Finish(QDialog::Rejected);
    } else {
        Refresh();
    }
}

void FrmSet::closeEvent(QCloseEvent* event) {
    // Only the dialog's own buttons end it.
    if (finishing_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void FrmSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is centred on the whole screen's geometry, not on its usable area. The Refresh
    // that follows can now give the job list focus, as the dialog is visible.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        move(area.x() + area.width() / 2 - width() / 2,
             area.y() + area.height() / 2 - height() / 2);
    }
    Refresh();
}

bool FrmSet::eventFilter(QObject* watched, QEvent* event) {
    // The name is selected whole when it gets the focus, ready to be typed over.
    if (watched == nameEdit_ && event->type() == QEvent::FocusIn) {
        // Selecting from the event loop runs after the focus event has been fully handled, so the
        // selection is not undone by the handling of the same focus change.
        QTimer::singleShot(0, nameEdit_, [edit = nameEdit_] { edit->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tessivar::ui
