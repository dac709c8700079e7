/*
 * These tests drive a FileTypeEditor over a FileType.txt that each test writes in code page 950
 * into its own temporary folder, then read the file back and compare its decoded text. Open loads
 * the filter sets from that folder, so a test must write the file first and open the editor after.
 * Refusals show up in two places: the beep callback, which counts into beeps_, and the
 * ScriptedMessageService, which records each message and answers yes/no questions from a queue.
 * Row 0 is always the built-in set, so the file's sets begin at row 1.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <string>
#include <vector>

#include "app/file_types/file_type_editor.h"
#include "platform/cp950.h"
#include "platform/text_file.h"
#include "support/scripted_message_service.h"

namespace tessivar::app {
namespace {

using Kind = ScriptedMessageService::Kind;

// Turns UTF-8 source literals into the QString type the editor's text methods take and return, so
// Chinese text compares correctly.
QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// An editor over the FileType.txt of its own application folder; beeps are counted.
class FileTypeEditorTest : public ::testing::Test {
protected:
    // Gives the temporary folder in the local file-name encoding as a std::string, the form
    // LoadFilterSets and the editor constructor take.
    std::string Folder() const { return QFile::encodeName(dir_.path()).toStdString(); }
    QString FilePath() const { return dir_.filePath(QStringLiteral("FileType.txt")); }

    // WriteOnly truncates the file, so each loop case starts from exactly this text. The result of
    // EncodeCp950 is dereferenced, so every text passed in must be encodable in code page 950.
    void WriteFile(const std::string& utf8) {
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(*EncodeCp950(utf8)));
    }
    // The file's text; "<unreadable>" when it cannot be read.
    std::string FileText() const {
        QFile file(FilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            return "<unreadable>";
        }
        // Decodes back to UTF-8 so expectations can be written as UTF-8 literals, the same form
        // WriteFile takes.
        return DecodeCp950(file.readAll().toStdString());
    }

    // Replacing editor_ destroys the previous editor, which lets a loop start each case over a
    // freshly loaded file. The beep lambda captures this, so beeps_ keeps counting across every
    // editor opened in one test.
    FileTypeEditor& Open() {
        FilterSetTable table;
        LoadFilterSets(table, Folder());
        editor_ = std::make_unique<FileTypeEditor>(Folder(), std::move(table), messages_,
                                                   [this] { ++beeps_; });
        return *editor_;
    }

    // Typing must succeed first: if the text were refused, the box would keep its earlier text and
    // AddMask would add that text instead.
    void AddMasks(FileTypeEditor& editor, const std::vector<const char*>& masks) {
        for (const char* mask : masks) {
            ASSERT_TRUE(editor.TypeMask(Q(mask)));
            editor.AddMask();
        }
    }

    QTemporaryDir dir_;
    ScriptedMessageService messages_;
    std::unique_ptr<FileTypeEditor> editor_;
    // Never reset inside a test, so a test that opens several editors checks the running total.
    int beeps_ = 0;
};

// The name is typed with spaces around it and stored trimmed; masks are trimmed too and joined
// with ';' in the order they were added. Three rows means the built-in row 0, the file's set at
// row 1 and the new set at row 2.
TEST_F(FileTypeEditorTest, ANewSetIsWrittenWithItsMasksJoinedInListOrder) {
    const struct {
        std::vector<const char*> masks;
        std::string line;
    } cases[] = {
        {{"*.doc"}, "報告\t*.doc\r\n"},
        {{"*.doc", "  *.txt ", "*.pdf"}, "報告\t*.doc;*.txt;*.pdf\r\n"},
    };
    for (const auto& c : cases) {
        WriteFile("文書\t*.rtf\r\n");
        FileTypeEditor& editor = Open();
        editor.NewSet();
        // NewSet puts a prompt text into the name box rather than leaving it empty.
        EXPECT_EQ(editor.NameText(), Q("請輸入新的副檔名專案名稱"));
        EXPECT_TRUE(editor.PanelEnabled());
        ASSERT_TRUE(editor.TypeName(Q(" 報告 ")));
        AddMasks(editor, c.masks);
        editor.StoreSet();
        ASSERT_EQ(editor.RowCount(), 3);
        EXPECT_EQ(editor.RowText(2), Q("報告"));
        // Storing a set closes the edit panel.
        EXPECT_FALSE(editor.PanelEnabled());
        EXPECT_TRUE(editor.SaveAll());
        EXPECT_TRUE(editor.Saved());
        EXPECT_EQ(FileText(), "文書\t*.rtf\r\n" + c.line);
        EXPECT_EQ(beeps_, 0);
    }
}

// The built-in set never reaches the file. The comment line is not kept either, so saving a file
// that held only a comment writes an empty file.
TEST_F(FileTypeEditorTest, TheBuiltInSetIsNeverWrittenEvenWhenItIsTheOnlySet) {
    WriteFile("# 只有註解\r\n");
    FileTypeEditor& editor = Open();
    ASSERT_EQ(editor.RowCount(), 1);
    EXPECT_EQ(editor.RowText(0), Q("所有檔案"));
    // The built-in set can be neither edited nor deleted.
    editor.ClickSet(0);
    EXPECT_EQ(editor.NameText(), Q("所有檔案"));
    EXPECT_FALSE(editor.EditSetEnabled());
    editor.EditSet();
    EXPECT_FALSE(editor.PanelEnabled());
    // Deleting the built-in set is refused with one beep instead of removing the row.
    editor.DeleteSet();
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(editor.RowCount(), 1);
    EXPECT_TRUE(editor.SaveAll());
    EXPECT_EQ(FileText(), "");
}

// The new mask matches "*.doc" when letter case is ignored, so it takes that mask's place (second
// of three) with the new case, after trimming, instead of being appended. The mask box is cleared
// afterwards.
TEST_F(FileTypeEditorTest, AMaskThatDiffersOnlyInLetterCaseReplacesThatRow) {
    WriteFile("文書\t*.txt;*.doc;*.pdf\r\n");
    FileTypeEditor& editor = Open();
    editor.ClickSet(1);
    editor.EditSet();
    ASSERT_TRUE(editor.PanelEnabled());
    AddMasks(editor, {" *.DOC "});
    EXPECT_EQ(editor.Masks(), (std::vector<QString>{Q("*.txt"), Q("*.DOC"), Q("*.pdf")}));
    EXPECT_EQ(editor.MaskText(), QString());
    EXPECT_TRUE(editor.SetChanged());
    EXPECT_TRUE(editor.StoreSetEnabled());
    editor.StoreSet();
    EXPECT_TRUE(editor.SaveAll());
    EXPECT_EQ(FileText(), "文書\t*.txt;*.DOC;*.pdf\r\n");
}

TEST_F(FileTypeEditorTest, AMaskWithAForbiddenCharacterOrNoTextIsRefusedWithABeep) {
    WriteFile("文書\t*.txt\r\n");
    FileTypeEditor& editor = Open();
    editor.NewSet();
    int beeps = 0;
    for (const char* mask : {"a|b", "\"x\"", "<x", "x>", "dir/x", "dir\\x", "c:x", "", "   "}) {
        ASSERT_TRUE(editor.TypeMask(Q(mask)));
        editor.AddMask();
        EXPECT_EQ(beeps_, ++beeps) << mask;
        EXPECT_TRUE(editor.Masks().empty()) << mask;
        EXPECT_EQ(editor.MaskText(), Q(mask));
    }
    EXPECT_TRUE(messages_.ShownMessages().empty());
    editor.StoreSet();  // no masks: nothing stored
    // StoreSet with no masks is refused with one more beep, and the row count stays at the
    // built-in row plus the file's set.
    EXPECT_EQ(beeps_, beeps + 1);
    EXPECT_EQ(editor.RowCount(), 2);
}

// Unlike forbidden mask characters, these texts are refused as they are typed. TypeName or
// TypeMask returns false, the box keeps its earlier text, and there is one beep and one
// information message. Tab, CR and LF share one message; a character outside Big5 gets a message
// that names it.
TEST_F(FileTypeEditorTest, TextTheFileCannotHoldIsRefusedWhereItIsTyped) {
    const struct {
        bool name;
        const char* text;
        const char* message;
    } cases[] = {
        {true, "報告\t二", "副檔名專案名稱與檔名不可包含定位字元或換行字元。"},
        {true, "報告\n", "副檔名專案名稱與檔名不可包含定位字元或換行字元。"},
        {false, "*.doc\r", "副檔名專案名稱與檔名不可包含定位字元或換行字元。"},
        {true, "報告😀",
         "「😀」無法存入副檔名清單檔案（FileType.txt 只能保存繁體中文 Big5 "
         "字元），請改用其他字元。"},
        {false, "*.한",
         "「한」無法存入副檔名清單檔案（FileType.txt 只能保存繁體中文 Big5 "
         "字元），請改用其他字元。"},
    };
    WriteFile("文書\t*.txt\r\n");
    FileTypeEditor& editor = Open();
    editor.NewSet();
    int beeps = 0;
    for (const auto& c : cases) {
        const QString before = c.name ? editor.NameText() : editor.MaskText();
        const std::size_t shown = messages_.ShownMessages().size();
        EXPECT_FALSE(c.name ? editor.TypeName(Q(c.text)) : editor.TypeMask(Q(c.text))) << c.text;
        EXPECT_EQ(c.name ? editor.NameText() : editor.MaskText(), before) << c.text;
        EXPECT_EQ(beeps_, ++beeps);
        ASSERT_EQ(messages_.ShownMessages().size(), shown + 1);
        EXPECT_EQ(messages_.ShownMessages().back().kind, Kind::Information);
        EXPECT_EQ(messages_.ShownMessages().back().text, Q(c.message));
    }
}

// Removing "*.doc" puts it back into the mask box, which leaves the set with an edit that has not
// been stored. SaveAll asks once whether to overwrite the stored set. Yes writes the edited masks
// ("*.txt"); no writes the stored ones ("*.txt;*.doc"). The file's comment line is dropped in both
// cases.
TEST_F(FileTypeEditorTest, SaveAllAsksAboutAnEditAndWritesTheStoredMasksOnNo) {
    const struct {
        bool yes;
        std::string text;
    } cases[] = {
        {false, "文書\t*.txt;*.doc\r\n圖片\t*.jpg\r\n"},
        {true, "文書\t*.txt\r\n圖片\t*.jpg\r\n"},
    };
    for (const auto& c : cases) {
        WriteFile("# 我的清單\r\n文書\t*.txt;*.doc\r\n圖片\t*.jpg\r\n");
        FileTypeEditor& editor = Open();
        editor.ClickSet(1);
        editor.EditSet();
        editor.ClickMask(1);
        editor.RemoveMask();
        EXPECT_EQ(editor.MaskText(), Q("*.doc"));
        messages_.QueueAnswer(c.yes);
        EXPECT_TRUE(editor.SaveAll());
        ASSERT_FALSE(messages_.ShownMessages().empty());
        EXPECT_EQ(messages_.ShownMessages().back().kind, Kind::Question);
        EXPECT_EQ(messages_.ShownMessages().back().text,
                  Q("文書 已經存在於您的副檔名清單中，要覆蓋它嗎？"));
        EXPECT_EQ(FileText(), c.text) << c.yes;
    }
    // Each case queued one answer and asked exactly one question, so none are left.
    EXPECT_EQ(messages_.PendingAnswers(), 0u);
}

TEST_F(FileTypeEditorTest, AFileThatCannotBeWrittenShowsTheErrorAndKeepsTheEdits) {
    // A folder in the file's place: the rename onto it fails, even for root.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("FileType.txt/舊")));
    FileTypeEditor& editor = Open();
    editor.NewSet();
    ASSERT_TRUE(editor.TypeName(Q("相片")));
    AddMasks(editor, {"*.jpg"});
    editor.StoreSet();

    EXPECT_FALSE(editor.SaveAll());
    EXPECT_FALSE(editor.Saved());
    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    EXPECT_EQ(messages_.ShownMessages()[0].kind, Kind::Error);
    EXPECT_EQ(messages_.ShownMessages()[0].text,
              Q("副檔名清單無法儲存\n錯誤代碼：") + QString::fromStdString(ErrorText(EISDIR)));
    // Nothing beside the folder, and the folder as it was.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("FileType.txt")});
    EXPECT_TRUE(QDir(FilePath()).exists(QStringLiteral("舊")));

    // Once the folder is gone the same edits are written.
    ASSERT_TRUE(QDir(FilePath()).removeRecursively());
    // The editor kept its stored set through the failure, so the same SaveAll succeeds once the
    // path is free.
    EXPECT_TRUE(editor.SaveAll());
    EXPECT_EQ(FileText(), "相片\t*.jpg\r\n");
}

// The file holds three sets, so there are four rows. Deleting row 2 clears the shown set (ShownSet
// -1) and disables Edit and Delete until another row is clicked. The set that was below now sits
// at row 2, and editing it renames that set, not the deleted one.
TEST_F(FileTypeEditorTest, RowsBelowADeletedSetKeepShowingAndEditingTheirOwnSets) {
    WriteFile("文書\t*.txt\r\n程式\t*.exe\r\n圖片\t*.jpg;*.png\r\n");
    FileTypeEditor& editor = Open();
    editor.ClickSet(2);
    editor.DeleteSet();
    EXPECT_EQ(editor.ShownSet(), -1);
    EXPECT_EQ(editor.NameText(), QString());
    EXPECT_FALSE(editor.EditSetEnabled());
    EXPECT_FALSE(editor.DeleteSetEnabled());
    ASSERT_EQ(editor.RowCount(), 3);
    EXPECT_EQ(editor.RowText(2), Q("圖片"));

    editor.ClickSet(2);
    EXPECT_EQ(editor.Masks(), (std::vector<QString>{Q("*.jpg"), Q("*.png")}));
    editor.EditSet();
    ASSERT_TRUE(editor.TypeName(Q("相片")));
    editor.StoreSet();
    EXPECT_EQ(editor.RowText(2), Q("相片"));
    EXPECT_TRUE(editor.SaveAll());
    EXPECT_EQ(FileText(), "文書\t*.txt\r\n相片\t*.jpg;*.png\r\n");
}

// Clicking another row while the shown set has an unstored rename asks whether to store it. Yes
// renames row 1 and no keeps its old name. Either way the clicked set is shown with the panel
// closed and no change pending.
TEST_F(FileTypeEditorTest, ChoosingAnotherSetAsksWhetherToStoreTheChangedOne) {
    for (const bool yes : {true, false}) {
        WriteFile("文書\t*.txt\r\n程式\t*.exe\r\n");
        FileTypeEditor& editor = Open();
        editor.ClickSet(1);
        editor.EditSet();
        ASSERT_TRUE(editor.TypeName(Q("文件")));
        messages_.QueueAnswer(yes);
        editor.ClickSet(2);
        EXPECT_EQ(messages_.ShownMessages().back().text,
                  Q("您確定要儲存已經變更過的「文件」副檔名清單嗎？"));
        EXPECT_EQ(editor.RowText(1), yes ? Q("文件") : Q("文書"));
        EXPECT_EQ(editor.NameText(), Q("程式"));
        EXPECT_FALSE(editor.PanelEnabled());
        EXPECT_FALSE(editor.SetChanged());
    }
}

// A new set begun and then cancelled leaves the selected set shown again: editing it
// changes that set instead of adding a copy of it.
TEST_F(FileTypeEditorTest, CancellingANewSetMakesTheSelectedSetTheEditedOne) {
    WriteFile("文書\t*.txt\r\n");
    FileTypeEditor& editor = Open();
    editor.ClickSet(1);
    editor.NewSet();
    editor.CancelEdit();
    EXPECT_EQ(editor.NameText(), Q("文書"));
    editor.EditSet();
    ASSERT_TRUE(editor.TypeName(Q("文件")));
    editor.StoreSet();
    // Still two rows: the edit changed the selected set in place instead of adding a new one.
    EXPECT_EQ(editor.RowCount(), 2);
    EXPECT_EQ(editor.RowText(1), Q("文件"));
}

}  // namespace
}  // namespace tessivar::app
