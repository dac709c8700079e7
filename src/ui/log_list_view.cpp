/*
 * Binds a tree widget to a LogListModel built over the job session. Every change goes to the model
 * first and then takes out or adds the tree items at the same indexes, so tree row i stays model
 * row i. A ListViews pairs the tree with its icon view. Both widgets get this object's event
 * filter for keys and double clicks, and both open the popup menu built in the constructor.
 * Deletes and clears ask the optional refusal callback first and report the rows left through
 * captionChanged; OpenCurrent hands the current row's file to the openLog callback.
 */
#include "ui/log_list_view.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/main_window/last_run_mark.h"
#include "ui/list_views.h"
#include "ui/main_window_texts.h"
#include "ui/program_glyphs.h"

namespace tessivar::ui {

namespace {

// The columns fitted to their content: all but the last one, the log file's name, which
// stays hidden.
constexpr int kFittedLogColumns = ColumnOf(LogColumn::LogFile);

// A run whose files failed, or that was stopped, carries the warning mark its job's row
// carries, so that it never looks like a run that went through.
QTreeWidgetItem* MakeItem(const LogRow& row, const QPalette& colours) {
    // With a mark, the row gets the warning glyph and the mark's tooltip; without one, it gets the
    // document glyph and an empty tip.
    const std::optional<app::LastRunMark> mark = app::RunMarkOf(row);
    const QIcon icon = ListGlyphIcon(mark ? Glyph::Warning : Glyph::Document, colours);
    const QString tip = mark ? mark->RunToolTip() : QString();
    auto* item = new QTreeWidgetItem;
    for (int column = 0; column < kLogListColumnCount; ++column) {
        const auto index = static_cast<std::size_t>(column);
        // kLogRowFields[i] is a pointer to the LogRow string shown in column i, so that table must
        // list the fields in LogColumn order.
        item->setText(column, QString::fromStdString(row.*kLogRowFields[index]));
        if (kLogListColumns[index].Centred) {
            item->setTextAlignment(column, Qt::AlignCenter);
        }
    }
    // The icon goes only on the job-name column, column 0, which is the column the icon view
    // shows.
    item->setIcon(ColumnOf(LogColumn::JobName), icon);
    for (int column = 0; column < kLogListColumnCount; ++column) {
        item->setToolTip(column, tip);
    }
    // The same tip as an accessible description, so assistive tools can read the warning too.
    item->setData(ColumnOf(LogColumn::JobName), Qt::AccessibleDescriptionRole, tip);
    return item;
}

// Index 3 gives "mnu_LogDisplay_1_3".
QString MenuName(int index) {
    return QStringLiteral("mnu_LogDisplay_1_%1").arg(index);
}

}  // namespace

LogListView::LogListView(QTreeWidget* list, JobSession& session, OpenLog openLog,
                         std::function<bool()> paneShown)
    : QObject(list),
      list_(list),
      model_(session),
      openLog_(std::move(openLog)),
      paneShown_(std::move(paneShown)),
      views_(new ListViews(list, list->iconSize(), QSize(32, 32))),
      menu_(new QMenu(list)) {
    setObjectName(QStringLiteral("lstLogBinding"));

    // mnu_LogDisplay_1, items 0 to 8.
    menu_->setObjectName(QStringLiteral("mnuLogJob"));
    // Counts every entry, the separators included: four view items, a separator, grid lines, a
    // separator, delete and clear, which gives names 0 to 8.
    int index = 0;
    for (QAction* item : views_->AddViewItems(menu_)) {
        item->setObjectName(MenuName(index++));
    }
    menu_->addSeparator()->setObjectName(MenuName(index++));
    views_->AddGridLinesItem(menu_)->setObjectName(MenuName(index++));
    menu_->addSeparator()->setObjectName(MenuName(index++));
    QAction* deleteItem = menu_->addAction(QStringLiteral("單一刪除(&S)..."));
    deleteItem->setObjectName(MenuName(index++));
    connect(deleteItem, &QAction::triggered, this, &LogListView::DeleteSelected);
    QAction* clearItem = menu_->addAction(QStringLiteral("全部清除(&C)..."));
    clearItem->setObjectName(MenuName(index++));
    connect(clearItem, &QAction::triggered, this, &LogListView::ClearAll);

    // Both the widget and its viewport are filtered, because key presses reach the widget and
    // mouse double clicks reach the viewport.
    for (QAbstractItemView* view : views_->Views()) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { menu_->exec(view->viewport()->mapToGlobal(at)); });
    }
}

void LogListView::ShowRows() {
    // clear deletes the old items before the list is rebuilt from the model.
    list_->clear();
    QList<QTreeWidgetItem*> items;
    for (std::size_t row = 0; row < model_.RowCount(); ++row) {
        items.append(MakeItem(model_.Row(row), list_->palette()));
    }
    list_->addTopLevelItems(items);
    // With no rows, the column widths are left as they were.
    if (!items.isEmpty()) {
        // Stops before the hidden log-file column, so that column is never widened.
        for (int column = 0; column < kFittedLogColumns; ++column) {
            list_->resizeColumnToContents(column);
        }
    }
}

void LogListView::ShowLastRow() {
    if (model_.RowCount() == 0) {
        return;
    }
    // The owner has already added the row to the model; only its tree item is added here.
    const LogRow& row = model_.Row(model_.RowCount() - 1);
    list_->addTopLevelItem(MakeItem(row, list_->palette()));
    for (int column = 0; column < kFittedLogColumns; ++column) {
        list_->resizeColumnToContents(column);
    }
}

int LogListView::RowCount() const {
    return static_cast<int>(model_.RowCount());
}

void LogListView::DeleteSelected() {
    // An empty list or a refusal from the owner leaves everything as it was.
    if (model_.RowCount() == 0 || (removalRefused_ && removalRefused_())) {
        return;
    }
    std::vector<std::size_t> rows;
    for (QTreeWidgetItem* item : list_->selectedItems()) {
        // Tree indexes are model indexes, so each selected item's index names its model row.
        rows.push_back(static_cast<std::size_t>(list_->indexOfTopLevelItem(item)));
    }
    // selectedItems follows the order of selection, not of the rows, so the indexes are sorted
    // into the ascending order DeleteRows needs.
    std::sort(rows.begin(), rows.end());
    DeleteRows(rows);
    emit captionChanged(app::LogPaneTitle(model_.RowCount()));
}

void LogListView::DeleteRows(const std::vector<std::size_t>& rows) {
    if (rows.empty()) {
        return;
    }
    // Model first, then the tree items from the highest index down. For rows {1, 3}, item 3 goes
    // first; taking item 1 first would move the old item 3 to index 2.
    model_.DeleteRows(rows);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        delete list_->takeTopLevelItem(static_cast<int>(*row));
    }
}

void LogListView::RemoveLogsBefore(std::filesystem::file_time_type before) {
    // Taken from the last index back, as in DeleteRows, so each removal leaves the indexes still
    // to come unchanged when they are ascending.
    const std::vector<std::size_t> removed = model_.RemoveLogsBefore(before);
    for (auto row = removed.rbegin(); row != removed.rend(); ++row) {
        delete list_->takeTopLevelItem(static_cast<int>(*row));
    }
}

void LogListView::ClearAll() {
    // The refusal is checked first, so a refused clear never reaches the model. A false result
    // from the model leaves the tree and the caption untouched.
    if ((removalRefused_ && removalRefused_()) || !model_.ClearAll()) {
        return;
    }
    list_->clear();
    emit captionChanged(app::LogPaneTitle(0));
    // paneShown_ may be empty; then nothing is emitted.
    if (paneShown_ && paneShown_()) {
        emit clearedWhileShown();
    }
}

void LogListView::OpenCurrent() {
    QTreeWidgetItem* current = list_->currentItem();
    if (model_.RowCount() == 0 || current == nullptr || !openLog_) {
        return;
    }
    // Tree row and model row are the same index.
    const int row = list_->indexOfTopLevelItem(current);
    // A negative index means the current item is not a top-level row.
    if (row < 0) {
        return;
    }
    // When the model gives no openable file, nothing is opened.
    if (const auto file = model_.OpenableLogFile(static_cast<std::size_t>(row))) {
        openLog_(*file, SectionKeyOf(model_.Rows(), static_cast<std::size_t>(row)));
    }
}

bool LogListView::eventFilter(QObject* watched, QEvent* event) {
    // Returning true for these keys stops the view from handling them too, for example as a
    // keyboard search on A or N.
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Delete:
                DeleteSelected();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                OpenCurrent();
                return true;
            case Qt::Key_A:
                list_->selectAll();
                return true;
            case Qt::Key_N:
                list_->clearSelection();
                return true;
            default:
                break;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The press before it made the row under the pointer the current one.
        OpenCurrent();
    }
    // Everything else, the double click included, goes on to the view as usual.
    return QObject::eventFilter(watched, event);
}

}  // namespace tessivar::ui
