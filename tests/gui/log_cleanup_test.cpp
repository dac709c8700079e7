// Old run logs deleted at start-up when the option is on, through the log list (rows and
// index follow), and the option offered once when the Log folder has grown past 1 GiB.
#include <gtest/gtest.h>

#include <QFile>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/main_window/program_title.h"
#include "log/log_index.h"
#include "window_fixture.h"

namespace tessivar::ui {
namespace {

namespace fs = std::filesystem;

// Each test writes the settings file itself, and the constructor makes sure the Log folder exists
// before any log file is written.
class LogCleanupTest : public WindowFixture {
protected:
    LogCleanupTest() {
        settingsFile_ = dir_.filePath(QStringLiteral("Morvane.ini"));
        fs::create_directories(LogFolderPath(Folder()));
    }

    // A file of the Log folder last written that many days ago.
    std::string LogWrittenDaysAgo(const std::string& name, int days) const {
        const std::string path = LogFolderPath(Folder()) + "/" + name;
        std::ofstream(path, std::ios::binary) << "log\r\n";
        // The write time is set back by whole days so the age rules can be checked on each side of
        // the limit.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::days(days));
        return path;
    }
    static LogRow RowOf(const std::string& job, const std::string& file) {
        // A finished-run row whose last field is the log file's path; the other values are fixed.
        return {job, "備份完成", "1", "0", "0", "2024/3/6 上午 10:00:00", "", file};
    }
    void WriteIndex(const std::vector<LogRow>& rows) const {
        LogList list{rows};
        ASSERT_TRUE(SaveLog(list, Folder()));
    }
    std::vector<std::string> ListedJobs() const {
        std::vector<std::string> jobs;
        QTreeWidget* list = List("lstLog");
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            jobs.push_back(list->topLevelItem(row)->text(0).toStdString());
        }
        return jobs;
    }
    std::vector<std::string> IndexedJobs() const {
        LogList list;
        // Reads the saved index back from disk, so the tests compare the stored rows, not just the
        // shown ones.
        LoadLog(list, Folder());
        std::vector<std::string> jobs;
        for (const LogRow& row : list.Rows) {
            jobs.push_back(row.JobName);
        }
        return jobs;
    }
    void WriteSettings(const QByteArray& text) const {
        QFile file(settingsFile_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A file that makes the folder hold more than 1 GiB without taking the disk's space.
    void GrowLogFolderPast1GiB() const {
        const std::string path = LogFolderPath(Folder()) + "/large.Txt";
        std::ofstream(path, std::ios::binary).put('x');
        // 2^30 + 1 bytes is one byte past 1 GiB.
        fs::resize_file(path, (std::uintmax_t{1} << 30) + 1);
    }
    std::size_t Questions() const {
        std::size_t count = 0;
        for (const auto& shown : messages_.ShownMessages()) {
            count += shown.kind == app::ScriptedMessageService::Kind::Question ? 1 : 0;
        }
        return count;
    }
};

TEST_F(LogCleanupTest, WhenOnOldLogsLeaveTheListTheIndexAndTheFolderAtStartUp) {
    struct Case {
        const char* What;
        QByteArray Settings;
        std::vector<std::string> Listed;
        std::set<std::string> Gone;  // files of the Log folder removed
    };
    // Without a day count the age limit is 90: old (91 days) goes, new (89) stays. Shared (200)
    // goes with both of its rows. Unlisted.txt goes despite its lower-case extension, while
    // unlisted-new and notes.dat stay. At 95 days old is kept, and at 30 even new goes.
    const Case cases[] = {
        {"off by default", "", {"old", "shared 1", "shared 2", "new"}, {}},
        {"on", "[Settings]\nAutoDeleteLogs=True\n", {"new"}, {"old", "shared", "unlisted"}},
        {"on, at an age of 95 days",
         "[Settings]\nAutoDeleteLogs=True\nAutoDeleteLogDays=95\n",
         {"old", "new"},
         {"shared", "unlisted"}},
        {"on, at an age of 30 days",
         "[Settings]\nAutoDeleteLogs=True\nAutoDeleteLogDays=30\n",
         {},
         {"old", "shared", "unlisted", "new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The folder is rebuilt for each case, because an earlier case may have deleted files this
        // one needs.
        fs::remove_all(LogFolderPath(Folder()));
        fs::create_directories(LogFolderPath(Folder()));
        const std::map<std::string, std::string> files = {
            {"old", LogWrittenDaysAgo("old.Txt", 91)},
            {"shared", LogWrittenDaysAgo("shared.Txt", 200)},
            {"new", LogWrittenDaysAgo("new.Txt", 89)},
            {"unlisted", LogWrittenDaysAgo("unlisted.txt", 100)},
            {"unlisted new", LogWrittenDaysAgo("unlisted-new.Txt", 1)},
            {"not a log", LogWrittenDaysAgo("notes.dat", 100)},
        };
        WriteIndex({RowOf("old", files.at("old")), RowOf("shared 1", files.at("shared")),
                    RowOf("shared 2", files.at("shared")), RowOf("new", files.at("new"))});
        // Each case starts from only its own settings. The empty text of the first case leaves the
        // option off.
        QFile::remove(settingsFile_);
        WriteSettings(c.Settings);

        Start();
        EXPECT_EQ(ListedJobs(), c.Listed);
        EXPECT_EQ(IndexedJobs(), c.Listed);
        for (const auto& [name, file] : files) {
            // `Gone` lists the files that must be removed. Every other file, including those no
            // row refers to, must still exist.
            EXPECT_EQ(fs::exists(file), c.Gone.count(name) == 0) << name;
        }
        // The window stays on the job list: its title carries no count of log rows.
        EXPECT_EQ(window_->windowTitle(), QString::fromUtf8(app::kProgramTitle));
        EXPECT_EQ(Questions(), 0u);
    }
}

TEST_F(LogCleanupTest, ALargeLogFolderOffersTheOptionOnceWhateverTheAnswer) {
    // No is tried before Yes. Removing the settings file at the top of each pass lets the second
    // pass be asked afresh.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        QFile::remove(settingsFile_);
        const std::string old = LogWrittenDaysAgo("old.Txt", 120);
        WriteIndex({RowOf("old", old)});
        GrowLogFolderPast1GiB();
        // Messages pile up across both passes, so the count is taken relative to this point.
        const std::size_t before = messages_.ShownMessages().size();

        messages_.QueueAnswer(yes);
        Start();
        ASSERT_EQ(messages_.ShownMessages().size(), before + 1);
        const auto& offer = messages_.ShownMessages().back();
        EXPECT_EQ(offer.kind, app::ScriptedMessageService::Kind::Question);
        EXPECT_TRUE(offer.noByDefault);  // Yes deletes logs
        EXPECT_TRUE(offer.text.contains(QStringLiteral("自動刪除 90 天前的備份紀錄")));
        EXPECT_EQ(window_->findChild<QAction*>(QStringLiteral("mnuAutoDeleteLogs"))->isChecked(),
                  yes);
        // Yes takes effect at once, and is kept even if the program never exits cleanly.
        EXPECT_EQ(ListedJobs(), yes ? std::vector<std::string>{} : std::vector<std::string>{"old"});
        // Yes deletes the 120-day-old log at once. No leaves both the file and its row.
        EXPECT_EQ(fs::exists(old), !yes);

        // The folder is still over 1 GiB after the restart, so only the kept answer can stop a
        // second question.
        window_.reset();
        Start();
        EXPECT_EQ(messages_.ShownMessages().size(), before + 1) << "asked again";
        EXPECT_EQ(window_->findChild<QAction*>(QStringLiteral("mnuAutoDeleteLogs"))->isChecked(),
                  yes);
    }
}

TEST_F(LogCleanupTest, ALogFolderOf1GiBOrLessIsNoReasonToAsk) {
    const std::string path = LogFolderPath(Folder()) + "/large.Txt";
    std::ofstream(path, std::ios::binary).put('x');
    // Exactly 2^30 bytes, the limit itself, must not trigger the question.
    fs::resize_file(path, std::uintmax_t{1} << 30);
    Start();
    EXPECT_EQ(Questions(), 0u);
}

}  // namespace
}  // namespace tessivar::ui
