// The job list lstJob bound to its events and popup menu: a click or a change of the
// selection asks the window to re-enable its toolbar, a double click or Enter asks whether
// to run the selected job, and a right click, Shift+F10 or the Menu key offers the popup
// menu mnuJob (run, preview, edit, the two folders, the views, grid lines).
#pragma once

#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

#include "app/main_window/job_menu_rules.h"

class QAbstractItemView;
class QAction;
class QMenu;
class QTreeWidget;

namespace tessivar::app {
class MessageService;
}

namespace tessivar::ui {

class ListViews;

class JobListView final : public QObject {
    Q_OBJECT

public:
    using OpenUrl = std::function<bool(const QUrl&)>;

    // Questions are asked over dialogParent through messages.
    JobListView(QTreeWidget* list, std::string appFolder, app::MessageService* messages,
                OpenUrl openUrl, QWidget* dialogParent);

    // Whether the edit item can open the job editor.
    void SetEditorAvailable(bool available) { editorAvailable_ = available; }
    // Whether a run goes on (no preview is offered meanwhile).
    void SetRunning(bool running) { running_ = running; }

    // The right click: the menu as the rules give it, shown at the global position
    // unless the list is empty.
    void PopUp(const QPoint& globalPos);
    // The double click and Enter: when a row is selected, asks whether to run it.
    void AskToRunSelected();
    // Shift+F10 and the Menu key: the menu below the row that has the keyboard.
    void PopUpAtCurrentRow(QAbstractItemView* view);

    ListViews* Views() const { return views_; }

signals:
    // A click or a change of the selection: the toolbar follows the selection.
    void selectionChanged();
    // Back up the selected job.
    void runSelectedRequested();
    // The job editor on this row, or on its job list for -1.
    void editRequested(int row);
    // The preview of the job on this row.
    void previewRequested(int row);
    // The backup browser of the job on this row.
    void browseRequested(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    app::JobListSelection Selection() const;
    void OpenFolder(int column);

    QTreeWidget* list_;
    std::string appFolder_;
    app::MessageService* messages_;
    OpenUrl openUrl_;
    QWidget* dialogParent_;
    bool editorAvailable_ = false;
    bool running_ = false;
    int menuRow_ = -1;
    ListViews* views_;
    QMenu* menu_;
    QAction* runItem_;
    QAction* previewItem_;
    QAction* browseItem_;
    QAction* editItem_;
    QAction* sourceItem_;
    QAction* destinationItem_;
};

}  // namespace tessivar::ui
