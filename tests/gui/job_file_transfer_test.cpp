#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window/job_file_transfer.h"
#include "app/services/app_services.h"
#include "jobs/job_file.h"
#include "platform/cp950.h"
#include "prompt_script.h"
#include "support/manual_clock.h"
#include "support/sample_jobs.h"
#include "support/scripted_file_dialog_service.h"
#include "support/scripted_message_service.h"
#include "support/scripted_prompt.h"
#include "ui/frm_main.h"
#include "ui/status_strip.h"
#include "window_fixture.h"

namespace tessivar::app {
namespace {

DateTime At(int year, int month, int day, int hour = 0, int minute = 0) {
    return *DateTime::FromCivil(year, month, day, hour, minute, 0);
}

QByteArray Cp950(const std::string& text) {
    return QByteArray::fromStdString(*EncodeCp950(text));
}

// Every stored field of every job, one line a job.
std::vector<std::string> Stored(const JobTable& table) {
    std::vector<std::string> lines;
    for (const JobRecord& job : table.Jobs) {
        lines.push_back(FormatJobLine(job));
    }
    return lines;
}

JobTable SampleJobs() {
    JobTable table;
    JobRecord sync;
    sync.Name = "  文件備份 ";
    sync.Source.Path = " /home/me/文件";
    sync.Destination.Path = "/media/backup/<yyyy>-<mm>-<dd>/  ";
    sync.Filter = "*.doc;*.xls";
    sync.ExcludeFilter = true;
    sync.SubFolders = true;
    sync.SyncMode = true;
    sync.RecycleDeleted = true;
    sync.NextRun = At(2024, 3, 7, 9, 30);
    sync.IntervalMinutes = 5;
    sync.IntervalHours = 2;
    sync.ExcludedWeekdays = 2 + 128;
    sync.LastRun = At(2024, 3, 5, 15, 7);
    table.Jobs.push_back(sync);

    JobRecord removed;
    removed.Name = "已刪除";
    removed.Deleted = true;
    table.Jobs.push_back(removed);

    JobRecord incremental;
    incremental.Name = "相片";
    incremental.Source.Path = "/home/me/相片";
    incremental.Destination.Path = "/media/backup";
    incremental.Filter = "*.*";
    incremental.CompareFlags = kCompareTime | kCompareNewOnly;
    incremental.NextRun = At(2024, 4, 1);
    incremental.IntervalWeeks = 1;
    incremental.IntervalMonths = 3;
    table.Jobs.push_back(incremental);
    return table;
}

// An application folder, a desktop of files to export to and import from, scripted
// dialogs and message boxes, and a clock at 2024-03-06 10:00.
class JobFileTransferTest : public ::testing::Test {
protected:
    std::string Folder() const { return QFile::encodeName(app_.path()).toStdString(); }
    QString File(const QString& name) const { return files_.filePath(name); }
    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString JobFile() const { return app_.filePath(QStringLiteral("Backup.rtm")); }

    JobFileTransfer Transfer() { return JobFileTransfer(session_, messages_, dialogs_); }

    // Exports the jobs of table through the session; table then holds them as the export
    // left them.
    TransferOutcome Export(JobTable& table) {
        session_.Jobs() = table;
        const TransferOutcome outcome = Transfer().Export(nullptr);
        table = session_.Jobs();
        return outcome;
    }
    // Imports into the session, whose jobs table then holds, recording what the window is
    // asked to do and how many messages had been shown by then.
    TransferOutcome Import(JobTable& table, MissedRunPrompt& prompt) {
        const auto note = [this](std::string what) {
            calls_.push_back(what + " after " + std::to_string(messages_.ShownMessages().size()));
        };
        session_.Jobs() = table;
        const TransferOutcome outcome =
            Transfer().Import(nullptr, ImportTarget{prompt, [note] { note("fill"); },
                                                    [note](bool on) { note(on ? "on" : "off"); }});
        table = session_.Jobs();
        return outcome;
    }

    QTemporaryDir app_;
    QTemporaryDir files_;
    ManualClock clock_{At(2024, 3, 6, 10, 0)};
    ScriptedMessageService messages_;
    ScriptedFileDialogService dialogs_;
    std::vector<std::string> calls_;
    JobSession session_{Folder(), clock_};
};

TEST(ExportFileNameTest, AppendsTheExtensionOnceInAnyLetterCase) {
    struct Case {
        const char* chosen;
        const char* written;
    };
    const Case cases[] = {
        {"/d/x", "/d/x.Rtm"},
        {"/d/x.Rtm", "/d/x.Rtm"},
        {"/d/x.rtm", "/d/x.Rtm"},
        {"/d/x.RTM", "/d/x.Rtm"},
        {"/d/.rtm", "/d/.Rtm"},
        {"/d/備份設定.rTm", "/d/備份設定.Rtm"},
        {"/d/x.txt", "/d/x.txt.Rtm"},
        {"/d/x.Rtmx", "/d/x.Rtmx.Rtm"},
        // Left to right without overlapping: a doubled ending typed by the user stays.
        {"/d/x.Rtm.Rtm", "/d/x.Rtm.Rtm"},
        {"/d/x.rtm.RTM.rtm", "/d/x.Rtm.Rtm"},
        {"/d/x.Rtm.Rtm.Rtm", "/d/x.Rtm.Rtm"},
        // The folders are where the user chose.
        {"/d/a.Rtm.Rtm/x", "/d/a.Rtm.Rtm/x.Rtm"},
        {"/d/a.rtm/x.rtm", "/d/a.rtm/x.Rtm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportFileName(c.chosen), c.written) << c.chosen;
    }
}

TEST_F(JobFileTransferTest, ExportWritesTheJobsAsTheJobFileHoldsThem) {
    JobTable table = SampleJobs();
    ASSERT_TRUE(QDir(files_.path()).mkdir(QStringLiteral("匯出")));
    dialogs_.QueueAnswer(File(QStringLiteral("匯出/備份設定")));
    EXPECT_EQ(Export(table), TransferOutcome::Done);

    ASSERT_EQ(dialogs_.Requests().size(), 1u);
    const FileDialogRequest& request = dialogs_.Requests()[0];
    EXPECT_FALSE(request.Open);
    EXPECT_TRUE(QFileInfo(request.InitialFolder).isDir());
    EXPECT_EQ(request.FileName, request.InitialFolder + QStringLiteral("/備份設定.Rtm"));
    EXPECT_EQ(request.FilterDescription, QStringLiteral("備份設定檔案"));
    EXPECT_EQ(request.FilterPattern, QStringLiteral("*.Rtm"));
    EXPECT_TRUE(messages_.ShownMessages().empty());
    // The job file itself is not written.
    EXPECT_FALSE(QFile::exists(JobFile()));

    // Byte for byte what saving the same jobs as the job file gives; the records in
    // memory are trimmed the same way.
    JobTable saved = SampleJobs();
    ASSERT_TRUE(SaveJobFile(saved, Folder()).Ok());
    const QByteArray exported = Bytes(File(QStringLiteral("匯出/備份設定.Rtm")));
    EXPECT_EQ(exported, Bytes(JobFile()));
    EXPECT_EQ(Stored(table), Stored(saved));
    EXPECT_EQ(table.Jobs[0].Name, "文件備份");
    EXPECT_TRUE(exported.endsWith("\t\r\n"));
    EXPECT_EQ(exported.count("\r\n"), 2);
    EXPECT_EQ(QDir(File(QStringLiteral("匯出"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("備份設定.Rtm")});
}

// The dialog never starts in a folder that is not there: a documents or desktop folder
// that user-dirs names but nobody made gives way to the next one.
TEST(JobFileDialogRequestTest, StartsInTheFirstFolderThatExists) {
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("文件"));
    const QString home = dir.filePath(QStringLiteral("家"));
    const QString aFile = dir.filePath(QStringLiteral("檔案"));
    const QString missing = dir.filePath(QStringLiteral("沒有"));
    ASSERT_TRUE(QDir().mkpath(documents) && QDir().mkpath(home));
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const struct {
        const char* what;
        bool open;
        QStringList folders;
        QString folder;
        QString fileName;
    } cases[] = {
        {"documents", false, {documents, home}, documents, documents + "/備份設定.Rtm"},
        {"no documents", false, {missing, home}, home, home + "/備份設定.Rtm"},
        {"a file of that name", false, {aFile, home}, home, home + "/備份設定.Rtm"},
        {"no folder at all", false, {missing, QString()}, QString(), "備份設定.Rtm"},
        {"an import suggests no file", true, {missing, home}, home, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileDialogRequest request = JobFileDialogRequest(c.open, c.folders);
        EXPECT_EQ(request.Open, c.open);
        EXPECT_EQ(request.InitialFolder, c.folder);
        EXPECT_EQ(request.FileName, c.fileName);
        EXPECT_EQ(request.FilterPattern, QStringLiteral("*.Rtm"));
    }
}

TEST_F(JobFileTransferTest, ExportAsksBeforeOverwriting) {
    struct Case {
        bool yes;
        TransferOutcome outcome;
    };
    for (const Case& c :
         {Case{false, TransferOutcome::Declined}, Case{true, TransferOutcome::Done}}) {
        SCOPED_TRACE(c.yes);
        messages_ = ScriptedMessageService();
        Write(File(QStringLiteral("舊.Rtm")), "old\r\n");
        JobTable table = SampleJobs();
        // The name as typed lacks the extension; the file it names has it.
        dialogs_.QueueAnswer(File(QStringLiteral("舊")));
        messages_.QueueAnswer(c.yes);
        EXPECT_EQ(Export(table), c.outcome);

        ASSERT_EQ(messages_.ShownMessages().size(), 1u);
        EXPECT_EQ(messages_.ShownMessages()[0].kind, ScriptedMessageService::Kind::Question);
        EXPECT_TRUE(messages_.ShownMessages()[0].noByDefault);  // Enter keeps the file
        EXPECT_EQ(messages_.ShownMessages()[0].text, QStringLiteral("檔案已存在，您要覆蓋它嗎？"));
        const QByteArray now = Bytes(File(QStringLiteral("舊.Rtm")));
        EXPECT_EQ(now == "old\r\n", !c.yes);
        EXPECT_EQ(now.startsWith(Cp950("1\t文件備份\t")), c.yes);
        // Declined: the records keep their blanks too.
        EXPECT_EQ(table.Jobs[0].Name == "文件備份", c.yes);
    }
}

TEST_F(JobFileTransferTest, ExportDoesNothingWithoutJobsOrWhenCancelled) {
    JobTable empty;
    EXPECT_EQ(Export(empty), TransferOutcome::NothingToExport);
    EXPECT_TRUE(dialogs_.Requests().empty());

    JobTable table = SampleJobs();
    EXPECT_EQ(Export(table), TransferOutcome::Cancelled);
    EXPECT_EQ(dialogs_.Unanswered(), 1);
    EXPECT_TRUE(messages_.ShownMessages().empty());
    EXPECT_TRUE(QDir(files_.path()).isEmpty());
    EXPECT_EQ(table.Jobs[0].Name, "  文件備份 ");
}

TEST_F(JobFileTransferTest, ExportThenImportReproducesEveryStoredField) {
    JobTable source = SampleJobs();
    dialogs_.QueueAnswer(File(QStringLiteral("all.rtm")));
    ASSERT_EQ(Export(source), TransferOutcome::Done);
    source.Jobs.erase(source.Jobs.begin() + 1);  // the removed job is not exported

    Write(JobFile(), "0\t舊的\t0\t0\t/a\t/b\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t\r\n");
    JobTable table;
    testing::ScriptedPrompt prompt;
    dialogs_.QueueAnswer(File(QStringLiteral("all.Rtm")));
    EXPECT_EQ(Import(table, prompt), TransferOutcome::Done);

    EXPECT_TRUE(dialogs_.Requests().back().Open);
    EXPECT_EQ(dialogs_.Requests().back().FilterPattern, QStringLiteral("*.Rtm"));
    EXPECT_EQ(Stored(table), Stored(source));
    EXPECT_EQ(Bytes(JobFile()), Bytes(File(QStringLiteral("all.Rtm"))));
    EXPECT_TRUE(prompt.asked.empty());
    // The scheduler rests while the table loads; the closing message comes last.
    EXPECT_EQ(calls_, (std::vector<std::string>{"off after 0", "fill after 0", "on after 0"}));
    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    EXPECT_EQ(messages_.ShownMessages()[0].kind, ScriptedMessageService::Kind::Information);
    EXPECT_EQ(messages_.ShownMessages()[0].text,
              QStringLiteral("已匯入 2 個備份專案。原有的備份設定已保存為「Backup.rtm.bak」。\n\n"
                             "請重新啟動本軟體以檢查相關備份設定的完整性。"));
    // The job file of before is kept beside the new one.
    EXPECT_EQ(Bytes(JobFile() + QStringLiteral(".bak")),
              "0\t舊的\t0\t0\t/a\t/b\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t\r\n");
}

TEST_F(JobFileTransferTest, ImportCopiesEveryLineAndLoadsTheJobsAmongThem) {
    const std::string job =
        "0\t相片\t1\t0\t/home/me/相片\t/media/b\t16\t*.jpg\t2024/4/1\t0\t0\t1\t0\t0\t";
    const std::string past = "0\t舊\t1\t0\t/a\t/b\t0\t*.*\t2024/3/1 上午 09:00:00\t0\t0\t1\t0\t0\t";
    // Comments, a short line, an empty line, LF and CR LF ends, bytes that are no code
    // page 950 text in a comment, and no line end after the last line.
    const QByteArray file = Cp950("# 匯出的備份設定\n") + "; \xff\xfe\x80\r\n" + "0\tshort\t1\r\n" +
                            "\r\n" + Cp950(job) + "\n" + Cp950(past);
    Write(File(QStringLiteral("c.Rtm")), file);
    dialogs_.QueueAnswer(File(QStringLiteral("c.Rtm")));
    JobTable table;
    testing::ScriptedPrompt prompt({testing::kAnswerNow});
    EXPECT_EQ(Import(table, prompt), TransferOutcome::Done);

    QByteArray expected = file;
    expected.replace("\r\n", "\n").replace("\n", "\r\n").append("\r\n");
    EXPECT_EQ(Bytes(JobFile()), expected);
    ASSERT_EQ(table.Jobs.size(), 2u);
    EXPECT_EQ(table.Jobs[0].Name, "相片");
    EXPECT_EQ(table.Jobs[1].Name, "舊");
    EXPECT_EQ(table.Jobs[1].TableIndex, 1);
    // Each job comes with an identity of its own, as from the job file at start-up, so
    // that a run's result finds it.
    EXPECT_NE(table.Jobs[0].Id, 0u);
    EXPECT_NE(table.Jobs[1].Id, 0u);
    EXPECT_NE(table.Jobs[0].Id, table.Jobs[1].Id);
    // The missed run of the second job was asked about while the new file loaded.
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].Message.find("【舊】"), std::string::npos);
    EXPECT_EQ(messages_.ShownMessages().size(), 1u);
}

// A file without a job the loader accepts (a wrong choice: a PDF, an empty file, a text in
// another encoding) is refused with a message naming it; the jobs and the job file stay.
TEST_F(JobFileTransferTest, ImportOfAFileWithoutJobsIsRefusedAndTheJobsStay) {
    const std::string job = "0\tx\t1\t0\t/a\t/b\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t";
    QByteArray utf16;
    for (const char c : job + "\r\n") {
        utf16.append(c).append('\0');
    }
    // The start of a PDF: binary bytes, TABs and line ends among them.
    static const char kPdf[] =
        "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
        "\x00\x01\x02\tstream\t\xFF\n%%EOF\n";
    const QByteArray pdf(kPdf, sizeof kPdf - 1);
    struct Case {
        const char* what;
        QByteArray file;
    };
    const Case cases[] = {
        {"comments only", QByteArray("# nothing\r\n; here\r\n")},
        {"an empty file", QByteArray()},
        {"a PDF", pdf},
        {"a job line in UTF-16", utf16},
    };
    const QByteArray before = "0\t舊的\t0\t0\t/a\t/b\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls_.clear();
        messages_ = ScriptedMessageService();
        Write(JobFile(), before);
        JobTable table = SampleJobs();
        const QString chosen = File(QStringLiteral("wrong.Rtm"));
        Write(chosen, c.file);
        dialogs_.QueueAnswer(chosen);
        testing::ScriptedPrompt prompt;
        EXPECT_EQ(Import(table, prompt), TransferOutcome::Refused);

        EXPECT_EQ(Stored(table), Stored(SampleJobs()));
        EXPECT_EQ(Bytes(JobFile()), before);
        EXPECT_TRUE(calls_.empty());
        ASSERT_EQ(messages_.ShownMessages().size(), 1u);
        EXPECT_EQ(messages_.ShownMessages()[0].kind, ScriptedMessageService::Kind::Error);
        EXPECT_EQ(messages_.ShownMessages()[0].text,
                  QStringLiteral("「%1」裡沒有可以匯入的備份專案，請確認它是匯出的備份設定檔案。"
                                 "原有的備份設定沒有變更。")
                      .arg(chosen));
        EXPECT_EQ(
            QDir(app_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Backup.rtm")});
    }
}

// A read or write that fails is said, never "done", and changes neither the jobs nor the
// job file; a cancelled dialog says nothing.
TEST_F(JobFileTransferTest, ImportSaysEveryFailureAndChangesNothing) {
    enum class InTheWay { Nothing, JobFileIsFolder, KeptFileIsFolder, JobFileLinksNowhere };
    struct Case {
        const char* what;
        QString chosen;
        InTheWay inTheWay;
        TransferOutcome outcome;
        QString message;  // how the message starts; empty: no message
    };
    Write(File(QStringLiteral("ok.Rtm")),
          "0\tx\t1\t0\t/a\t/b\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t\r\n");
    const QString appPath = app_.path();
    const Case cases[] = {
        {"cancelled", QString(), InTheWay::Nothing, TransferOutcome::Cancelled, QString()},
        {"missing file", File(QStringLiteral("missing.Rtm")), InTheWay::Nothing,
         TransferOutcome::Failed, QStringLiteral("無法讀取「%1」").arg(File("missing.Rtm"))},
        {"unreadable file", files_.path(), InTheWay::Nothing, TransferOutcome::Failed,
         QStringLiteral("無法讀取「%1」").arg(files_.path())},
        {"job file unreadable", File(QStringLiteral("ok.Rtm")), InTheWay::JobFileIsFolder,
         TransferOutcome::Failed, QStringLiteral("無法讀取「%1/Backup.rtm」").arg(appPath)},
        {"kept file not writable", File(QStringLiteral("ok.Rtm")), InTheWay::KeptFileIsFolder,
         TransferOutcome::Failed, QStringLiteral("無法寫入「%1/Backup.rtm.bak」").arg(appPath)},
        {"job file not writable", File(QStringLiteral("ok.Rtm")), InTheWay::JobFileLinksNowhere,
         TransferOutcome::Failed, QStringLiteral("無法寫入「%1/Backup.rtm」").arg(appPath)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages_ = ScriptedMessageService();
        QDir(appPath).removeRecursively();
        QDir().mkpath(appPath);
        switch (c.inTheWay) {
            case InTheWay::JobFileIsFolder:
                ASSERT_TRUE(QDir(appPath).mkdir(QStringLiteral("Backup.rtm")));
                break;
            case InTheWay::KeptFileIsFolder:
                Write(JobFile(), "keep\r\n");
                ASSERT_TRUE(QDir(appPath).mkpath(QStringLiteral("Backup.rtm.bak/taken")));
                break;
            case InTheWay::JobFileLinksNowhere:
                ASSERT_TRUE(
                    QFile::link(appPath + QStringLiteral("/missing/Backup.rtm"), JobFile()));
                break;
            case InTheWay::Nothing:
                Write(JobFile(), "keep\r\n");
                break;
        }
        const QStringList entries = QDir(appPath).entryList(QDir::AllEntries | QDir::System |
                                                            QDir::Hidden | QDir::NoDotAndDotDot);
        JobTable table = SampleJobs();
        dialogs_.QueueAnswer(c.chosen);
        testing::ScriptedPrompt prompt;
        EXPECT_EQ(Import(table, prompt), c.outcome);

        EXPECT_EQ(Stored(table), Stored(SampleJobs()));
        EXPECT_TRUE(calls_.empty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages_.ShownMessages().empty());
        } else {
            ASSERT_EQ(messages_.ShownMessages().size(), 1u);
            EXPECT_EQ(messages_.ShownMessages()[0].kind, ScriptedMessageService::Kind::Error);
            EXPECT_TRUE(messages_.ShownMessages()[0].text.startsWith(c.message))
                << messages_.ShownMessages()[0].text.toStdString();
            EXPECT_TRUE(messages_.ShownMessages()[0].text.contains(
                QStringLiteral("原有的備份設定沒有變更。錯誤的原因如下：\n\n")));
        }
        if (c.inTheWay == InTheWay::Nothing || c.inTheWay == InTheWay::KeptFileIsFolder) {
            EXPECT_EQ(Bytes(JobFile()), "keep\r\n");
        }
        EXPECT_EQ(QDir(appPath).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                          QDir::NoDotAndDotDot),
                  entries);
    }
}

// Export writes what the job file would hold, bytes kept from an undecodable file included,
// and says so in a message box when it cannot write the file.
TEST_F(JobFileTransferTest, ExportWritesKeptBytesAndSaysWhyWhenItCannot) {
    struct Case {
        const char* what;
        std::string name;  // of the one job
        QString chosen;
        bool existing;  // a file is there already, and the user agrees to overwrite it
        TransferOutcome outcome;
        QByteArray namePrinted;  // in the file written; empty: nothing written
    };
    const std::string kept = DecodeCp950Lossless(std::string("a\xFF") + "b");
    const Case cases[] = {
        {"kept bytes", kept, File(QStringLiteral("kept")), false, TransferOutcome::Done,
         QByteArray("\ta\xFF"
                    "b\t")},
        {"kept bytes over an existing file", kept, File(QStringLiteral("old")), true,
         TransferOutcome::Done,
         QByteArray("\ta\xFF"
                    "b\t")},
        {"a character code page 950 lacks", "表情😀", File(QStringLiteral("emoji")), false,
         TransferOutcome::Failed, QByteArray()},
        {"a folder that does not exist", "x", File(QStringLiteral("missing/x")), false,
         TransferOutcome::Failed, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages_ = ScriptedMessageService();
        const QString written = c.chosen + QStringLiteral(".Rtm");
        if (c.existing) {
            Write(written, "old\r\n");
            messages_.QueueAnswer(true);
        }
        JobTable table;
        JobRecord job;
        job.Name = c.name;
        job.Source.Path = "/home/me";
        job.Destination.Path = "/media/b";
        table.Jobs.push_back(job);
        dialogs_.QueueAnswer(c.chosen);
        EXPECT_EQ(Export(table), c.outcome);

        if (c.namePrinted.isEmpty()) {
            EXPECT_EQ(Bytes(written), c.existing ? "old\r\n" : "(missing)");
            ASSERT_FALSE(messages_.ShownMessages().empty());
            EXPECT_EQ(messages_.ShownMessages().back().kind, ScriptedMessageService::Kind::Error);
            EXPECT_TRUE(messages_.ShownMessages().back().text.startsWith(
                QStringLiteral("無法儲存設定，錯誤的原因如下：\n\n")));
        } else {
            EXPECT_TRUE(Bytes(written).contains(c.namePrinted));
            EXPECT_EQ(messages_.ShownMessages().size(), c.existing ? 1u : 0u);
        }
    }
}

// Import reads a CR alone as a line end, as LF and CR LF, so every job of such a file loads.
TEST_F(JobFileTransferTest, ImportReadsACarriageReturnAloneAsALineEnd) {
    const std::string first = "0\t一\t1\t0\t/a\t/b\t0\t*.*\t2030/1/1\t0\t0\t1\t0\t0\t";
    const std::string second = "0\t二\t1\t0\t/c\t/d\t0\t*.*\t2030/1/2\t0\t0\t1\t0\t0\t";
    Write(File(QStringLiteral("cr.Rtm")), Cp950(first + "\r" + second + "\r"));
    dialogs_.QueueAnswer(File(QStringLiteral("cr.Rtm")));
    JobTable table;
    testing::ScriptedPrompt prompt;
    EXPECT_EQ(Import(table, prompt), TransferOutcome::Done);

    ASSERT_EQ(table.Jobs.size(), 2u);
    EXPECT_EQ(table.Jobs[1].Name, "二");
    EXPECT_EQ(Bytes(JobFile()), Cp950(first + "\r\n" + second + "\r\n"));
    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    EXPECT_EQ(messages_.ShownMessages()[0].kind, ScriptedMessageService::Kind::Information);
}

// A "later" answer that the job file cannot keep is said, before the closing message.
TEST_F(JobFileTransferTest, ImportSaysWhenTheLaterAnswerCannotBeSaved) {
    // Answers "later" once the job file has become a folder, which no save can replace.
    struct BlockingPrompt final : MissedRunPrompt {
        QString jobFile;
        MissedRunAnswer Ask(const MissedRunQuestion&) override {
            QFile::remove(jobFile);
            QDir().mkpath(jobFile + QStringLiteral("/in-the-way"));
            return testing::kAnswerLater;
        }
    } prompt;
    prompt.jobFile = JobFile();
    Write(File(QStringLiteral("missed.Rtm")),
          Cp950("0\t舊\t1\t0\t/a\t/b\t0\t*.*\t2024/3/1 上午 09:00:00\t0\t0\t1\t0\t0\t\r\n"));
    dialogs_.QueueAnswer(File(QStringLiteral("missed.Rtm")));
    JobTable table;
    Import(table, prompt);

    ASSERT_EQ(messages_.ShownMessages().size(), 2u);
    EXPECT_EQ(messages_.ShownMessages()[0].kind, ScriptedMessageService::Kind::Error);
    EXPECT_TRUE(messages_.ShownMessages()[0].text.startsWith(
        QStringLiteral("無法儲存設定，錯誤的原因如下：\n\n")));
    EXPECT_EQ(messages_.ShownMessages()[1].kind, ScriptedMessageService::Kind::Information);
}

}  // namespace
}  // namespace tessivar::app

namespace tessivar::ui {
namespace {

// The main window with two jobs, its buttons 9 and 10 answered by scripted dialogs.
// The shared window, started hidden, on a job file of the test's choosing and the media
// disk mounted.
class JobFileCommandsTest : public WindowFixture {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static std::string Line(const char* name, const char* nextRun) {
        return std::string("0\t") + name + "\t1\t0\t/home/me\t/media/b\t0\t*.*\t" + nextRun +
               "\t0\t0\t1\t0\t0\t0\t0\t\t";
    }

    FrmMain& Start() {
        return Start(app::Cp950(Line("一", "2024/3/7") + "\r\n" + Line("二", "2024/3/8") + "\r\n"));
    }
    FrmMain& Start(const QByteArray& jobFile) {
        Write(Path(QStringLiteral("Backup.rtm")), jobFile);
        return WindowFixture::Start();
    }
    JobFileCommandsTest() { showOnStart_ = false; }
    void Arrange(app::AppServices& services) override { services.mounts = &mounts_; }
    void Click(const char* button) const {
        auto* found = window_->findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_NE(found, nullptr);
        ASSERT_TRUE(found->isEnabled());
        QTest::mouseClick(found, Qt::LeftButton);
    }
    QStringList Names() const {
        QStringList names;
        const auto* list = window_->findChild<QTreeWidget*>(QStringLiteral("lstJob"));
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            names << list->topLevelItem(row)->text(0);
        }
        return names;
    }
    bool SchedulerOn() const {
        return window_->findChild<QTimer*>(QStringLiteral("timJob"))->isActive();
    }

    MountTables mounts_ = MediaDiskMounted(Folder());
};

TEST_F(JobFileCommandsTest, ButtonsNineAndTenExportAndImportThroughTheWindow) {
    FrmMain& window = Start();
    ASSERT_EQ(Names(), (QStringList{"一", "二"}));

    fileDialogs_.QueueAnswer(Path(QStringLiteral("匯出")));
    Click("btnTool9");
    EXPECT_EQ(Bytes(Path(QStringLiteral("匯出.Rtm"))),
              app::Cp950(FormatJobLine(window.Jobs().Jobs[0]) + "\r\n" +
                         FormatJobLine(window.Jobs().Jobs[1]) + "\r\n"));

    // One job whose run was missed, after a comment; the scheduler was switched off.
    Write(Path(QStringLiteral("one.Rtm")),
          "# x\r\n" + app::Cp950(Line("三", "2024/3/1 上午 09:00:00")) + "\r\n");
    window_->findChild<QTimer*>(QStringLiteral("timJob"))->stop();
    PromptScript prompts({QStringLiteral("btnLater")});
    fileDialogs_.QueueAnswer(Path(QStringLiteral("one.Rtm")));
    Click("btnTool10");
    EXPECT_EQ(prompts.Shown(), 1);
    EXPECT_EQ(Names(), QStringList{"三"});
    ASSERT_EQ(window.Jobs().Jobs.size(), 1u);
    EXPECT_EQ(window.Jobs().Jobs[0].NextRun, app::At(2024, 3, 7, 9, 0));
    EXPECT_TRUE(SchedulerOn());
    ASSERT_EQ(messages_.ShownMessages().size(), 1u);
    EXPECT_EQ(messages_.ShownMessages()[0].text,
              QStringLiteral("已匯入 1 個備份專案。原有的備份設定已保存為「Backup.rtm.bak」。\n\n"
                             "請重新啟動本軟體以檢查相關備份設定的完整性。"));

    // No job in the file: refused, the list and the jobs stay.
    Write(Path(QStringLiteral("none.Rtm")), "# x\r\n");
    fileDialogs_.QueueAnswer(Path(QStringLiteral("none.Rtm")));
    Click("btnTool10");
    EXPECT_EQ(window.Jobs().Jobs.size(), 1u);
    EXPECT_EQ(Names(), QStringList{"三"});
    EXPECT_TRUE(SchedulerOn());
    ASSERT_EQ(messages_.ShownMessages().size(), 2u);
    EXPECT_EQ(messages_.ShownMessages()[1].kind, app::ScriptedMessageService::Kind::Error);
    EXPECT_EQ(fileDialogs_.Unanswered(), 0);
}

// After an import the toolbar and the status text follow the new list.
TEST_F(JobFileCommandsTest, TheToolbarAndStatusFollowTheImportedList) {
    struct Case {
        const char* what;
        QByteArray before;  // the job file at start
        QByteArray imported;
        bool runAllEnabled;
        const char* status;
    };
    const QByteArray twoJobs =
        app::Cp950(Line("一", "2024/3/7") + "\r\n" + Line("二", "2024/3/8") + "\r\n");
    const Case cases[] = {
        {"into an empty list", "", twoJobs, true, "備份工作已經就緒 ..."},
        {"no job: refused", twoJobs, "# x\r\n", true, "備份工作已經就緒 ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrmMain& window = Start(c.before);
        Write(Path(QStringLiteral("in.Rtm")), c.imported);
        fileDialogs_.QueueAnswer(Path(QStringLiteral("in.Rtm")));
        Click("btnTool10");
        EXPECT_EQ(window.findChild<QToolButton*>(QStringLiteral("btnTool1"))->isEnabled(),
                  c.runAllEnabled);
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text().trimmed(),
                  QString::fromUtf8(c.status));
    }
}

}  // namespace
}  // namespace tessivar::ui
