/*
 * Tests the folder picker at two levels. FolderPickerRules decides, from a highlighted or typed
 * path, whether OK is enabled, what the status line says, when to beep and what path Confirm
 * returns; the FrmBrowseForFolder dialog built on it is driven here by mouse clicks, key presses
 * and accessibility calls. PickerFolder makes real folders and files under a temporary root using
 * raw byte paths, so names that are not UTF-8 can be made and removed. Dialog tests that go
 * through the blocking BrowseForFolder entry point queue their actions with WhenPickerOpens before
 * making the call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <string>
#include <vector>

#include "app/job_editor/folder_picker_rules.h"
#include "platform/file_system.h"
#include "support/scoped_environment.h"
#include "ui/browse_for_folder.h"

namespace tessivar::ui {
namespace {

using app::FolderPickerRules;

const std::string kWebStatus = "Tessivar 不支援網站與 FTP 站台";

// A temporary folder; paths are file-system bytes. What it made goes again by those bytes:
// QTemporaryDir could not remove a name that is not UTF-8.
class PickerFolder {
public:
    // The root is the temporary folder's path encoded to file-system bytes, so every later path is
    // built by plain byte concatenation.
    PickerFolder() : root_(QFile::encodeName(dir_.path()).toStdString()) {}
    ~PickerFolder() {
        // Walks backwards so that children are removed before their parents. chmod first gives
        // back any permissions a test took away.
        for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
            ::chmod(made->c_str(), 0755);
            ::remove(made->c_str());
        }
    }
    // Copying is deleted because two copies would each try to remove the same paths.
    PickerFolder(const PickerFolder&) = delete;
    PickerFolder& operator=(const PickerFolder&) = delete;
    const std::string& Root() const { return root_; }
    std::string MakeFolder(const std::string& relative) {
        const std::string path = root_ + "/" + relative;
        // Uses EXPECT because the helper returns a value. A failed mkdir is reported, but the path
        // is still recorded and returned.
        EXPECT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
        made_.push_back(path);
        return path;
    }
    std::string MakeFile(const std::string& relative) {
        const std::string path = root_ + "/" + relative;
        // QFile takes a QString, so the byte path is turned back into one with the file-system
        // decoding.
        QFile file(QFile::decodeName(path.c_str()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path;
        made_.push_back(path);
        return path;
    }

private:
    // Declared before root_ because root_ is initialised from its path, and member order fixes the
    // order of initialisation.
    QTemporaryDir dir_;
    std::string root_;
    // Every path made, in the order it was made, so the destructor can undo them newest first.
    std::vector<std::string> made_;
};

TEST(FolderPickerRulesTest, NamesStartingWithWwwOrFtpDotAreRefusedInAnyLetterCase) {
    struct Case {
        const char* name;
        bool allowed;
    };
    const Case cases[] = {
        {"www.example.com", false},
        {"WwW.Example", false},
        {"ftp.site", false},
        {"FTP.", false},
        {"www", true},
        {"wwwexample", true},
        {"ftp_site", true},
        {"my.www.site", true},
        {"aftp.x", true},
        {"www.parent/child", true},  // only the last component counts
    };
    PickerFolder folder;
    folder.MakeFolder("www.parent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.MakeFolder(c.name);
        int beeps = 0;
        // The second argument is the beep callback. It is counted so that each refused case must
        // beep exactly once and each allowed case never.
        FolderPickerRules rules("", [&beeps] { ++beeps; });
        rules.Highlight(path);
        EXPECT_EQ(rules.OkEnabled(), c.allowed);
        EXPECT_EQ(rules.StatusText(), c.allowed ? "" : kWebStatus);
        EXPECT_EQ(beeps, c.allowed ? 0 : 1);
        // Confirm gives a path only when OkEnabled was true for the same highlight.
        EXPECT_EQ(rules.Confirm().has_value(), c.allowed);
    }
}

TEST(FolderPickerRulesTest, RootIsAllowedAndComesBackAsOneSeparator) {
    // Doubled slashes and a dot segment are all spellings of root and must come back as a single
    // separator.
    for (const char* root : {"/", "//", "/./"}) {
        SCOPED_TRACE(root);
        FolderPickerRules rules("");
        rules.Highlight(root);
        EXPECT_TRUE(rules.OkEnabled());
        EXPECT_EQ(rules.StatusText(), "");
        EXPECT_EQ(rules.Confirm(), "/");
    }
}

TEST(FolderPickerRulesTest, NothingMissingOrNotAFolderCannotBeChosen) {
    PickerFolder folder;
    const std::string file = folder.MakeFile("plain.txt");
    struct Case {
        std::string path;
        std::string status;
    };
    // An empty path gives no status text, while a missing path and a plain file both give the
    // cannot-open message.
    const Case cases[] = {
        {"", ""},  // nothing highlighted
        {folder.Root() + "/missing", "無法開啟這個資料夾"},
        {file, "無法開啟這個資料夾"},
        {std::string("\0/", 2), ""},  // cut at its NUL: empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FolderPickerRules rules("");
        rules.Highlight(c.path);
        EXPECT_FALSE(rules.OkEnabled());
        EXPECT_EQ(rules.StatusText(), c.status);
        EXPECT_EQ(rules.Confirm(), std::nullopt);
    }
}

TEST(FolderPickerRulesTest, UnreadableFolderCannotBeChosen) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder whatever its permissions";
    }
    PickerFolder folder;
    const std::string locked = folder.MakeFolder("locked");
    // Mode 0 takes away both read and search permission. The folder still exists, so only its
    // permissions can make it fail.
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    FolderPickerRules rules("");
    rules.Highlight(locked);
    EXPECT_FALSE(rules.OkEnabled());
    EXPECT_EQ(rules.StatusText(), "無法開啟這個資料夾");
    ::chmod(locked.c_str(), 0755);
}

TEST(FolderPickerRulesTest, FolderThatWentAwayIsRefusedOnOk) {
    PickerFolder folder;
    const std::string gone = folder.MakeFolder("gone");
    FolderPickerRules rules("");
    rules.Highlight(gone);
    ASSERT_TRUE(rules.OkEnabled());
    // The folder is removed after OK was enabled, so Confirm must check the disk again instead of
    // trusting the earlier highlight.
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    EXPECT_EQ(rules.Confirm(), std::nullopt);
    EXPECT_EQ(rules.StatusText(), "無法開啟這個資料夾");
}

TEST(FolderPickerRulesTest, ConfirmedFolderEndsInExactlyOneSeparator) {
    struct Case {
        const char* path;
        const char* result;
    };
    const Case cases[] = {
        {"/a", "/a/"}, {"/a/", "/a/"}, {"/a//", "/a/"}, {"/a/b///", "/a/b/"},
        {"/", "/"},    {"//", "/"},    {"", "/"},       {"/a b ", "/a b /"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(app::WithOneTrailingSeparator(c.path), c.result);
    }
    PickerFolder folder;
    const std::string chosen = folder.MakeFolder("chosen");
    // The same folder spelled four ways must confirm to one path with one separator; the /./ form
    // shows that dot segments are removed as well.
    for (const std::string& spelling : {chosen, chosen + "/", chosen + "//", chosen + "/./"}) {
        SCOPED_TRACE(spelling);
        FolderPickerRules rules("");
        rules.Highlight(spelling);
        EXPECT_EQ(rules.Confirm(), chosen + "/");
    }
}

TEST(FolderPickerRulesTest, TypedNamesAreCheckedWhenOkIsPressed) {
    PickerFolder folder;
    const std::string base = folder.MakeFolder("base");
    const std::string inner = folder.MakeFolder("base/inner");
    const std::string other = folder.MakeFolder("other");
    folder.MakeFolder("base/www.site");
    struct Case {
        std::string typed;
        std::optional<std::string> result;
        std::string status;
        int beeps;
    };
    const Case cases[] = {
        {"inner", inner + "/", "", 0},
        {"  inner/ ", inner + "/", "", 0},
        {other, other + "/", "", 0},
        {"../other", other + "/", "", 0},
        {"inner/..", base + "/", "", 0},
        {"missing", std::nullopt, "找不到這個資料夾，請重新指定", 1},
        {"www.site", std::nullopt, kWebStatus, 1},
        {"www.site/..", base + "/", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        int beeps = 0;
        FolderPickerRules rules("", [&beeps] { ++beeps; });
        rules.Highlight(base);
        rules.Type(c.typed);
        // Typed text always enables OK. The real check happens only in Confirm, which then sets
        // OkEnabled from its own result.
        EXPECT_TRUE(rules.OkEnabled());
        EXPECT_EQ(rules.Confirm(), c.result);
        EXPECT_EQ(rules.OkEnabled(), c.result.has_value());
        EXPECT_EQ(rules.StatusText(), c.status);
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST(FolderPickerRulesTest, BlankTypedNameBringsBackTheHighlightedFolder) {
    PickerFolder folder;
    const std::string site = folder.MakeFolder("ftp.site");
    FolderPickerRules rules("");
    rules.Highlight(site);
    // Typing enables OK even though the highlighted ftp. folder is refused. Blank text drops the
    // typed name, and the refusal of the highlight comes back.
    rules.Type("/");
    EXPECT_TRUE(rules.OkEnabled());
    rules.Type("   ");
    EXPECT_FALSE(rules.OkEnabled());
    EXPECT_EQ(rules.StatusText(), kWebStatus);
}

// The picker opens at the field's folder (a dated one's folder before its first token);
// without one it opens at home, never at "/".
TEST(FolderPickerRulesTest, OpensAtTheFieldsFolderElseAtHome) {
    PickerFolder folder;
    const std::string field = folder.MakeFolder("欄位");
    const std::string home = folder.MakeFolder("home");
    const std::string file = folder.MakeFile("file.txt");
    struct Case {
        std::string initial;
        std::string highlighted;
    };
    // Spaces are trimmed but a trailing slash is kept. A missing folder, a plain file or a
    // relative path falls back to home, and so does a dated path whose leading folder is missing.
    const Case cases[] = {
        {field, field},
        {"  " + field + "/ ", field + "/"},
        {"/", "/"},
        {"", home},
        {"   ", home},
        {folder.Root() + "/missing/", home},
        {file, home},
        {"relative", home},
        // A dated destination: the folder before its first token.
        {field + "/<yyyy>-<mm>-<dd>/", field},
        {field + "/day-<dd>/<hh>/", field},
        {folder.Root() + "/missing/<yyyy>/", home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        // Home is passed in as an argument, so this test needs no HOME variable.
        EXPECT_EQ(FolderPickerRules(c.initial).FolderToHighlight(home), c.highlighted);
    }
}

// 新增資料夾 makes the typed name, or the first free "新資料夾" name, inside the highlighted
// folder and highlights it; a name that is taken is refused with the reason.
TEST(FolderPickerRulesTest, NewFolderIsMadeInsideTheHighlightedFolder) {
    PickerFolder folder;
    const std::string parent = folder.MakeFolder("parent");
    struct Case {
        std::string typed;  // empty: nothing typed
        std::optional<std::string> made;
        std::string status;
    };
    // The cases share one parent and run in order. The second empty case finds 新資料夾 already taken
    // and gets (2); 報告, made by the case before it, is refused with a beep.
    const Case cases[] = {
        {"", parent + "/新資料夾", ""},
        {"", parent + "/新資料夾 (2)", ""},
        {"  報告 ", parent + "/報告", ""},
        {"報告", std::nullopt, "無法建立資料夾：已經有同名的資料夾或檔案"},
        {"a/b", parent + "/新資料夾 (3)", ""},  // not a single name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        int beeps = 0;
        FolderPickerRules rules("", [&beeps] { ++beeps; });
        rules.Highlight(parent);
        if (!c.typed.empty()) {
            rules.Type(c.typed);
        }
        EXPECT_EQ(rules.MakeNewFolder(), c.made);
        EXPECT_EQ(rules.StatusText(), c.status);
        EXPECT_EQ(beeps, c.made ? 0 : 1);
        if (c.made) {
            EXPECT_TRUE(FolderExists(*c.made));
            // On success the new folder becomes the highlight, so Confirm returns it with one
            // separator.
            EXPECT_EQ(rules.Highlighted(), *c.made);
            EXPECT_EQ(rules.Confirm(), *c.made + "/");
        }
    }
    ::rmdir((parent + "/報告").c_str());
    // These folders were made by the rules, not by PickerFolder, so its destructor would not
    // remove them, and removing the parent would then fail on a non-empty folder.
    for (const char* name : {"/新資料夾", "/新資料夾 (2)", "/新資料夾 (3)"}) {
        ::rmdir((parent + name).c_str());
    }
    // Nothing highlighted: nowhere to make it.
    FolderPickerRules rules("");
    EXPECT_EQ(rules.MakeNewFolder(), std::nullopt);
}

TEST(FolderPickerRulesTest, NamesAreShownWithVisibleEscapes) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // Bytes that are not valid UTF-8, including a sequence cut short, and control characters are
    // shown as \x{HH}; valid text passes through unchanged.
    const Case cases[] = {
        {"plain", "plain"},
        {"來源資料夾", "來源資料夾"},
        {"bad\xFF", "bad\\x{FF}"},
        {"\xE4\xBD", "\\x{E4}\\x{BD}"},  // cut short
        {"tab\there", "tab\\x{09}here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(app::FolderNameForDisplay(c.name), c.shown);
    }
}

// Runs fn on the picker as soon as BrowseForFolder has opened it.
template <typename Fn>
void WhenPickerOpens(Fn fn) {
    // Posted with zero delay so that it runs inside the modal loop that BrowseForFolder starts,
    // when the picker is the active modal widget.
    QTimer::singleShot(0, [fn] {
        auto* dialog = qobject_cast<FrmBrowseForFolder*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fn(*dialog);
    });
}

// Finds a button by its object name anywhere among the dialog's descendants, or returns null when
// there is none.
QPushButton* Button(QWidget& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST(BrowseForFolderTest, CancelReturnsTheInitialTextUnchanged) {
    PickerFolder folder;
    const std::string existing = folder.MakeFolder("kept");
    // Cancel must return the text exactly as given, with no trimming and no separator added,
    // including blank, padded, missing and relative entries.
    for (const std::string& initial : {std::string(), "  " + existing + " ", existing,
                                       folder.Root() + "/missing", std::string("relative")}) {
        SCOPED_TRACE(initial);
        WhenPickerOpens([](FrmBrowseForFolder& dialog) {
            QTest::mouseClick(Button(dialog, "btnCancel"), Qt::LeftButton);
        });
        EXPECT_EQ(BrowseForFolder(nullptr, "來源資料夾", initial), initial);
    }
}

TEST(BrowseForFolderTest, NonUtf8NameIsShownEscapedAndChosenByteForByte) {
    PickerFolder folder;
    const std::string bad = folder.MakeFolder("bad\xFF");
    // A sibling carrying the look-alike name ensures the index found and the path returned refer
    // to the real bytes and not to that decoded copy.
    folder.MakeFolder("bad\xEF\xBF\xBD");  // what a lossy decoding would make of it
    // Built directly instead of run modally, so the test can reach IndexOf and Result. The last
    // argument is a beep callback that does nothing.
    FrmBrowseForFolder dialog("目的資料夾", folder.Root(), nullptr, [] {});
    const QModelIndex index = dialog.IndexOf(bad);
    ASSERT_TRUE(index.isValid());
    EXPECT_EQ(index.data().toString(), QStringLiteral("bad\\x{FF}"));
    dialog.findChild<QTreeView*>(QStringLiteral("tvwFolders"))->setCurrentIndex(index);
    // The result keeps the original \xFF byte and gains one separator.
    QTest::mouseClick(Button(dialog, "btnOK"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result(), bad + "/");
}

TEST(BrowseForFolderTest, OpensAtTheInitialFolderAndReturnsTheClickedOrTypedFolder) {
    PickerFolder folder;
    const std::string start = folder.MakeFolder("來源");
    const std::string chosen = folder.MakeFolder("來源/選這個");
    folder.MakeFolder("來源/www.site");
    int beeps = 0;
    // The initial text is padded with spaces and ends in a slash, which checks that the dialog
    // trims it before it looks for the start folder.
    FrmBrowseForFolder dialog("來源資料夾", "  " + start + "/ ", nullptr, [&beeps] { ++beeps; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("tvwFolders"));
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("lblStatus"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtFolder"));
    QPushButton* ok = Button(dialog, "btnOK");
    ASSERT_TRUE(tree && status && name && ok);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
              QStringLiteral("來源資料夾"));
    // Each control the test drives must carry an accessible name for screen readers.
    for (QWidget* control : std::initializer_list<QWidget*>{tree, status, name, ok}) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }

    // Highlighted and expanded at the start.
    const QModelIndex startIndex = dialog.IndexOf(start);
    EXPECT_EQ(tree->currentIndex(), startIndex);
    EXPECT_TRUE(tree->isExpanded(startIndex));
    EXPECT_TRUE(ok->isEnabled());

    // Scrolls first so that the row has an on-screen rectangle to click.
    auto clickRow = [tree](const QModelIndex& index) {
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    };
    clickRow(dialog.IndexOf(start + "/www.site"));
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(status->text().toStdString(), kWebStatus);
    EXPECT_EQ(beeps, 1);

    // A typed name that names no folder keeps the dialog open.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("/no such folder"));
    // Typed text enables OK again. The check runs only when OK is pressed, and there it fails,
    // beeps and keeps the dialog open.
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("找不到這個資料夾，請重新指定"));
    EXPECT_EQ(beeps, 2);

    // Clicking a row fills the name box with the row's full path and clears the earlier status.
    clickRow(dialog.IndexOf(chosen));
    EXPECT_EQ(name->text(), QString::fromStdString(chosen));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(status->text(), QString());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Result(), chosen + "/");
}

// Enter pressed at once chooses the folder the picker opened at: the field's folder, or home
// for an empty field; "/" only when the field said "/".
TEST(BrowseForFolderTest, EnterAtOnceChoosesTheFolderThePickerOpenedAt) {
    PickerFolder folder;
    const std::string field = folder.MakeFolder("field");
    const std::string home = folder.MakeFolder("home");
    // HOME is set for the rest of the test so that the picker falls back to the test's own home
    // folder.
    tessivar::testing::ScopedEnvironment homeVariable("HOME", home);
    struct Case {
        std::string initial;
        std::string chosen;
    };
    const Case cases[] = {
        {field, field + "/"},
        {"", home + "/"},
        {folder.Root() + "/missing", home + "/"},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        WhenPickerOpens([](FrmBrowseForFolder& dialog) {
            // The key goes to whichever widget starts with focus, so this checks that Return
            // accepts from where the dialog opens.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog,
                            Qt::Key_Return);
            if (dialog.isVisible()) {
                dialog.reject();  // so that a failing case cannot hang
            }
        });
        EXPECT_EQ(BrowseForFolder(nullptr, "目的資料夾", c.initial), c.chosen);
    }
}

TEST(BrowseForFolderTest, TheNewFolderButtonMakesAndHighlightsAFolder) {
    PickerFolder folder;
    const std::string start = folder.MakeFolder("start");
    FrmBrowseForFolder dialog("目的資料夾", start, nullptr, [] {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QPushButton* make = Button(dialog, "btnNewFolder");
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(make->text(), QStringLiteral("新增資料夾"));
    EXPECT_FALSE(make->accessibleName().isEmpty());
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtFolder"));
    name->clear();
    // insert adds the whole name in one step without key events.
    name->insert(QStringLiteral("相片"));  // as an input method enters it
    QTest::mouseClick(make, Qt::LeftButton);
    const std::string made = start + "/相片";
    EXPECT_TRUE(FolderExists(made));
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("tvwFolders"));
    // The new folder becomes the current tree row, and its full path replaces the typed name.
    EXPECT_EQ(tree->currentIndex(), dialog.IndexOf(made));
    EXPECT_EQ(name->text(), QString::fromStdString(made));
    QTest::mouseClick(Button(dialog, "btnOK"), Qt::LeftButton);
    EXPECT_EQ(dialog.Result(), made + "/");
    ::rmdir(made.c_str());
}

TEST(BrowseForFolderTest, TypedFolderIsReturnedThroughTheEntryPoint) {
    PickerFolder folder;
    const std::string typed = folder.MakeFolder("typed");
    WhenPickerOpens([typed](FrmBrowseForFolder& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtFolder"));
        name->clear();
        QTest::keyClicks(name, QString::fromStdString(typed));
        QTest::keyClick(name, Qt::Key_Return);
    });
    // Goes through DialogFolderPicker so the typed path travels through the entry point; Return in
    // the name box acts as OK.
    DialogFolderPicker picker;
    EXPECT_EQ(picker.Browse(nullptr, QStringLiteral("目的資料夾"), "/"), typed + "/");
}

// A screen reader edits the name box through its accessible text, not through keystrokes;
// the picker must take that name as typed.
TEST(BrowseForFolderTest, NameEditedByAScreenReaderIsTakenAsTyped) {
    PickerFolder folder;
    const std::string start = folder.MakeFolder("start");
    const std::string spoken = folder.MakeFolder("spoken");
    FrmBrowseForFolder dialog("來源資料夾", start, nullptr, [] {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtFolder"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(name);
    ASSERT_TRUE(accessible != nullptr && accessible->editableTextInterface() != nullptr);
    // replaceText swaps out the whole current text at once, as a screen reader would, so no key
    // events are generated.
    accessible->editableTextInterface()->replaceText(0, static_cast<int>(name->text().size()),
                                                     QString::fromStdString(spoken));
    QTest::mouseClick(Button(dialog, "btnOK"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Result(), spoken + "/");
}

}  // namespace
}  // namespace tessivar::ui
