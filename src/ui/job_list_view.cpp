/*
 * Binds the job list to one popup menu and to keyboard and mouse handling on every view ListViews
 * provides. Each time the menu opens, a snapshot of the list (Selection) goes through
 * app::JobMenuFor, which sets the captions and enabled states. The row it returns is kept in
 * menuRow_, which the preview, browse and edit items later emit. The two folder items and the run
 * question read the current selection instead.
 */
#include "ui/job_list_view.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <utility>

#include "app/backups/browse_rules.h"
#include "app/main_window/list_keys.h"
#include "app/runs/preview_rules.h"
#include "app/seams/message_service.h"
#include "jobs/job_list_text.h"
#include "ui/list_views.h"

namespace tessivar::ui {

namespace {

// Columns whose text holds a row's source and destination folder, as OpenFolder reads them.
constexpr int kSourceColumn = 1;
constexpr int kDestinationColumn = 2;

}  // namespace

// With the list as Qt parent, this binding, its views and its menu are deleted along with the
// list.
JobListView::JobListView(QTreeWidget* list, std::string appFolder, app::MessageService* messages,
                         OpenUrl openUrl, QWidget* dialogParent)
    : QObject(list),
      list_(list),
      appFolder_(std::move(appFolder)),
      messages_(messages),
      openUrl_(std::move(openUrl)),
      dialogParent_(dialogParent),
      views_(new ListViews(list, list->iconSize(), QSize(32, 32))),
      menu_(new QMenu(list)) {
    setObjectName(QStringLiteral("lstJobBinding"));

    menu_->setObjectName(QStringLiteral("mnuJob"));
    // The run and edit captions start empty; PopUp sets them from the rules each time before
    // showing the menu.
    runItem_ = menu_->addAction(QString());
    runItem_->setObjectName(QStringLiteral("mnuJobNow"));
    connect(runItem_, &QAction::triggered, this, &JobListView::runSelectedRequested);
    previewItem_ = menu_->addAction(QString::fromUtf8(app::kPreviewMenuCaption));
    previewItem_->setObjectName(QStringLiteral("mnuJobPreview"));
    // These items emit menuRow_ as it was set by the last PopUp, not the row selected at the
    // moment the item is triggered.
    connect(previewItem_, &QAction::triggered, this, [this] { emit previewRequested(menuRow_); });
    browseItem_ = menu_->addAction(
        QString::fromUtf8(app::kBrowseMenuCaption.data(), app::kBrowseMenuCaption.size()));
    browseItem_->setObjectName(QStringLiteral("mnuJobBrowse"));
    connect(browseItem_, &QAction::triggered, this, [this] { emit browseRequested(menuRow_); });
    editItem_ = menu_->addAction(QString());
    editItem_->setObjectName(QStringLiteral("mnuJobEdit"));
    connect(editItem_, &QAction::triggered, this, [this] { emit editRequested(menuRow_); });
    sourceItem_ = menu_->addAction(QString::fromUtf8(app::kOpenSourceFolderCaption));
    sourceItem_->setObjectName(QStringLiteral("mnuJobSource"));
    connect(sourceItem_, &QAction::triggered, this, [this] { OpenFolder(kSourceColumn); });
    destinationItem_ = menu_->addAction(QString::fromUtf8(app::kOpenDestinationFolderCaption));
    destinationItem_->setObjectName(QStringLiteral("mnuJobDestination"));
    connect(destinationItem_, &QAction::triggered, this,
            [this] { OpenFolder(kDestinationColumn); });
    menu_->addSeparator();
    // Names the view items in the order AddViewItems returns them, for example mnuJobView_0, then
    // mnuJobView_1.
    int view = 0;
    for (QAction* item : views_->AddViewItems(menu_)) {
        item->setObjectName(QStringLiteral("mnuJobView_%1").arg(view++));
    }
    menu_->addSeparator();
    views_->AddGridLinesItem(menu_)->setObjectName(QStringLiteral("mnuJobGrid"));

    connect(list_, &QTreeWidget::itemSelectionChanged, this, &JobListView::selectionChanged);
    // Double clicks land on the viewport, which holds the rows; keys and keyboard context-menu
    // events land on the view itself, so both get this filter. CustomContextMenu sends right
    // clicks to PopUp, mapped to global coordinates.
    for (QAbstractItemView* shown : views_->Views()) {
        shown->viewport()->installEventFilter(this);
        shown->installEventFilter(this);  // the keys
        shown->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(shown, &QWidget::customContextMenuRequested, this,
                [this, shown](const QPoint& at) { PopUp(shown->viewport()->mapToGlobal(at)); });
    }
}

// Only the first selected item counts. With nothing selected, SelectedRow stays empty and
// SelectedName stays default.
app::JobListSelection JobListView::Selection() const {
    app::JobListSelection selection;
    selection.RowCount = static_cast<std::size_t>(list_->topLevelItemCount());
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (!selected.isEmpty()) {
        selection.SelectedRow = static_cast<std::size_t>(list_->indexOfTopLevelItem(selected[0]));
        selection.SelectedName = selected[0]->text(ColumnOf(JobColumn::Name));
    }
    selection.EditorAvailable = editorAvailable_;
    selection.Running = running_;
    return selection;
}

// When the rules say the menu is not shown, the function returns before changing any item.
void JobListView::PopUp(const QPoint& globalPos) {
    const app::JobListSelection selection = Selection();
    const app::JobMenu menu = app::JobMenuFor(selection);
    if (!menu.Shown) {
        return;
    }
    // Lets the window update its toolbar for the selected row before the menu blocks in exec.
    if (selection.SelectedRow) {
        emit selectionChanged();
    }
    runItem_->setText(menu.RunCaption);
    runItem_->setEnabled(menu.RunEnabled);
    previewItem_->setEnabled(menu.PreviewEnabled);
    browseItem_->setEnabled(menu.BrowseEnabled);
    editItem_->setText(menu.EditCaption);
    editItem_->setEnabled(menu.EditEnabled);
    // Must be set before exec, which blocks until the user triggers an item; the item handlers
    // read it then.
    menuRow_ = menu.Row;
    sourceItem_->setEnabled(menu.FoldersEnabled);
    destinationItem_->setEnabled(menu.FoldersEnabled);
    menu_->exec(globalPos);
}

void JobListView::AskToRunSelected() {
    const app::JobListSelection selection = Selection();
    // The run is requested only after the user answers the question with the job's name
    // positively.
    if (!selection.SelectedRow || messages_ == nullptr) {
        return;
    }
    if (messages_->Question(dialogParent_, app::RunSelectedQuestion(selection.SelectedName))) {
        emit runSelectedRequested();
    }
}

void JobListView::OpenFolder(int column) {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty() || !openUrl_) {
        return;
    }
    // The destination is resolved together with the same row's source text, and the source through
    // LocalFolderToOpen; when either gives no folder, nothing is opened. The callback's result is
    // ignored.
    const std::string stored = selected[0]->text(column).toStdString();
    const auto folder =
        column == kDestinationColumn
            ? app::DestinationFolderToOpen(selected[0]->text(kSourceColumn).toStdString(), stored,
                                           appFolder_)
            : app::LocalFolderToOpen(stored, appFolder_);
    if (folder) {
        openUrl_(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(*folder))));
    }
}

void JobListView::PopUpAtCurrentRow(QAbstractItemView* view) {
    // Below the row that has the keyboard, where the eye already is; the list's corner
    // when no row has it.
    const QRect row = view->visualRect(view->currentIndex());
    // With no current index the rectangle is invalid, so the menu opens at the viewport's top-left
    // corner.
    const QPoint at = row.isValid() ? row.bottomLeft() : QPoint(0, 0);
    PopUp(view->viewport()->mapToGlobal(at));
}

bool JobListView::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed on views and on their viewports. A viewport is not a
    // QAbstractItemView, so for it view is null, which tells the two sources apart.
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            // On the rows (a view's viewport); one the rows leave to the view itself comes
            // here a second time, as the view's own.
            if (view == nullptr && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                AskToRunSelected();
            }
            // Not consumed: the view still gets its own double click.
            break;
        case QEvent::ContextMenu:
            // The Menu key, as the desktop delivers it (at the mouse pointer).
            if (view != nullptr &&
                static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
                PopUpAtCurrentRow(view);
                // Consumed, so the view does not also open its default menu at the mouse pointer.
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (view != nullptr) {
                const auto* key = static_cast<QKeyEvent*>(event);
                // JobListKeyAction maps the key and modifiers. Menu and Run are consumed, while
                // any other key reaches the view unchanged.
                switch (app::JobListKeyAction(key->key(), key->modifiers())) {
                    case app::ListKey::Menu:
                        PopUpAtCurrentRow(view);
                        return true;
                    case app::ListKey::Run:
                        AskToRunSelected();
                        return true;
                    case app::ListKey::None:
                        break;
                }
            }
            break;
        default:
            break;
    }
    // The base filter declines, so every event not consumed above continues to its target.
    return QObject::eventFilter(watched, event);
}

}  // namespace tessivar::ui
