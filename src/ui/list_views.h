// The four views of a tree list (large icons, small icons, list, details) and its grid
// lines. The tree shows the details itself; the other three views are a list view that lies
// over the whole tree, shows the same rows (column 0 with its icon) and shares the tree's
// selection and current row, so the tree's selection is the list's selection in every
// view. Hiding the tree hides the views with it.
#pragma once

#include <QObject>
#include <QSize>
#include <array>
#include <vector>

#include "app/main_window/list_view_menu.h"

class QAbstractItemView;
class QAction;
class QListView;
class QMenu;
class QTreeWidget;

namespace tessivar::ui {

class GridLineDelegate;

class ListViews final : public QObject {
    Q_OBJECT

public:
    // The icon view is named after the tree ("lstLog" gives "lstLogIcons").
    ListViews(QTreeWidget* tree, QSize smallIcons, QSize largeIcons);

    app::ListView View() const { return view_; }
    void SetView(app::ListView view);
    // Grid lines between the rows and columns of the details view.
    bool GridLines() const;
    void SetGridLines(bool on);

    QListView* IconView() const { return iconView_; }
    // The tree and the icon view: the widgets that take the list's keys and clicks.
    std::array<QAbstractItemView*, 2> Views() const;

    // Adds the four view items (in menu order) and returns them; they tick the view.
    std::array<QAction*, 4> AddViewItems(QMenu* menu);
    // Adds the grid-line item; it toggles the grid lines and shows their state.
    QAction* AddGridLinesItem(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateTicks();

    QTreeWidget* tree_;
    QListView* iconView_;
    GridLineDelegate* gridLines_;
    QSize smallIcons_;
    QSize largeIcons_;
    app::ListView view_ = app::ListView::Details;
    std::vector<std::pair<QAction*, app::ListView>> viewItems_;
    std::vector<QAction*> gridItems_;
};

}  // namespace tessivar::ui
