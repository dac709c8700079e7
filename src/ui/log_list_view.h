// The run-log list lstLog bound to its rules: rows from the index, a row per run, open a
// log with a double click or Enter, the keys Delete, A and N, and the popup menu
// mnu_LogDisplay_1 (views, grid lines, delete the selected rows, clear everything).
#pragma once

#include <QObject>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/logs/log_list_model.h"
#include "log/run_log_sections.h"

class QMenu;
class QTreeWidget;

namespace tessivar::ui {

class ListViews;

class LogListView final : public QObject {
    Q_OBJECT

public:
    // Shows a log file that lies in the Log folder, at the part of the row's run.
    using OpenLog = std::function<void(const std::string&, const RunSectionKey&)>;

    // paneShown tells whether the window shows the log list in place of the job list. The
    // rows are the session's: every change of them goes through it.
    LogListView(QTreeWidget* list, JobSession& session, OpenLog openLog,
                std::function<bool()> paneShown);
    // Asked before "delete" or "clear all" deletes rows and log files: true keeps them (the
    // owner has said why).
    void SetRemovalRefused(std::function<bool()> refused) { removalRefused_ = std::move(refused); }

    // The session's rows, as read from the index, shown in the list.
    void ShowRows();
    // The last row of the list, added by the list's owner, shown at the end.
    void ShowLastRow();
    int RowCount() const;
    const app::LogListModel& Model() const { return model_; }

    // DeleteSelectedLogs: the selected rows and their log files; the caption gets the count.
    void DeleteSelected();
    // The rows (indexes in ascending order) and their log files, as a delete takes them;
    // the caption stays.
    void DeleteRows(const std::vector<std::size_t>& rows);
    // The rows whose log was last written before `before`, with their files, and the old
    // log files that no row names.
    void RemoveLogsBefore(std::filesystem::file_time_type before);
    // ClearAllLogs: every row and every ".txt" file of the Log folder; the caption gets
    // 0, then the window goes back to the job list when the log list was shown.
    void ClearAll();
    // The current row's log file, handed to the desktop's text viewer.
    void OpenCurrent();

    ListViews* Views() const { return views_; }

signals:
    // The window title after a delete or clear: the program title and the rows left.
    void captionChanged(const QString& title);
    // Everything was cleared while the log list was shown: back to the job list.
    void clearedWhileShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* list_;
    app::LogListModel model_;
    OpenLog openLog_;
    std::function<bool()> paneShown_;
    std::function<bool()> removalRefused_;
    ListViews* views_;
    QMenu* menu_;
};

}  // namespace tessivar::ui
