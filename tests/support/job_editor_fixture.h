// What the job editor's tests share: an application folder of their own with a job file,
// the filter sets, a clock at Wednesday 2024-03-06 10:00:00, scripted message boxes, a
// counted beep, a folder picker that answers from a queue, and job-type folders of the
// test's choosing.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/job_editor/editor_services.h"
#include "engine/job_session.h"
#include "jobs/filter_sets.h"
#include "jobs/job_file.h"
#include "platform/cp950.h"
#include "support/manual_clock.h"
#include "support/sample_jobs.h"
#include "support/scripted_message_service.h"
#include "support/temp_folder.h"

namespace tessivar::testing {

inline DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return *DateTime::FromCivil(year, month, day, hour, minute, second);
}

// Answers each Browse with the next queued text; the initial text when none is queued.
class QueuedFolderPicker final : public app::FolderPicker {
public:
    std::string Browse(QWidget*, const QString& title, const std::string& initial) override {
        titles.push_back(title);
        initials.push_back(initial);
        if (answers.empty()) {
            return initial;
        }
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::string> answers;
    std::vector<QString> titles;
    std::vector<std::string> initials;
};

class JobEditorFixture : public ::testing::Test {
protected:
    JobEditorFixture() {
        LoadFilterSetsFromBytes(filterSets_, DefaultFilterSetBytes());
        services_.clock = &clock_;
        services_.messages = &messages_;
        services_.beep = [this] { ++beeps_; };
        services_.folders = &picker_;
        services_.HomeFolder = "/home/tester";
        session_.SetMountTables(&mounts_);
        services_.presetFolder = [this](app::PresetFolder folder) {
            const auto found = presetFolders_.find(folder);
            return found == presetFolders_.end() ? std::string() : found->second;
        };
    }

    const std::string& AppFolder() const { return app_.Path(); }
    // A folder that exists, as a job's source.
    std::string Folder(const std::string& name) const {
        const std::string path = app_.File(name);
        std::filesystem::create_directories(path);
        return path + "/";
    }

    JobRecord Job(std::string name, const std::string& source = std::string()) const {
        JobRecord job;
        job.Name = std::move(name);
        job.Source.Path = source.empty() ? Folder("src-" + job.Name) : source;
        job.Destination.Path = "/media/backup/";
        job.Filter = "*.*";
        job.IntervalDays = 1;
        job.NextRun = At(2024, 3, 7, 9, 0, 0);
        return job;
    }

    // The job file as a user might have written it: a comment, then one line a job. The
    // saver never writes the comment, so it shows whether the file was rewritten.
    std::string WriteJobFile(const std::vector<JobRecord>& jobs) const {
        std::string text = "# 備份設定\r\n";
        for (const JobRecord& job : jobs) {
            text += FormatJobLine(job) + "\r\n";
        }
        const std::string bytes = *EncodeCp950(text);
        app_.Write(kJobFileName, bytes);
        return bytes;
    }
    std::string JobFileBytes() const { return app_.Read(kJobFileName); }
    // The jobs as the job file holds them now.
    JobTable TableInFile() const {
        JobTable table;
        ManualClock earlier(At(2000, 1, 1));
        LoadJobFile(table, AppFolder(), earlier);
        return table;
    }
    std::vector<std::string> NamesInFile() const {
        std::vector<std::string> names;
        for (const JobRecord& job : TableInFile().Jobs) {
            names.push_back(job.Name);
        }
        return names;
    }

    // The texts of the messages shown so far, and forgets them.
    std::vector<std::string> TakeMessages() {
        std::vector<std::string> texts;
        for (const auto& shown : messages_.ShownMessages()) {
            texts.push_back(shown.text.toStdString());
        }
        messages_ = app::ScriptedMessageService();
        return texts;
    }

    TempFolder app_;
    FilterSetTable filterSets_;
    ManualClock clock_{At(2024, 3, 6, 10, 0, 0)};
    app::ScriptedMessageService messages_;
    QueuedFolderPicker picker_;
    std::map<app::PresetFolder, std::string> presetFolders_;
    int beeps_ = 0;
    MountTables mounts_ = ui::MediaDiskMounted(app_.Path());
    app::EditorServices services_;
    // The session whose job file the editor reads and writes.
    JobSession session_{app_.Path(), clock_};
};

}  // namespace tessivar::testing
