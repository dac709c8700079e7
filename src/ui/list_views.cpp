/*
 * Keeps a tree widget and a list view laid over it on one model and one selection model, so a
 * change of view only sets up the list view and shows or hides it. SetView sets the list view's
 * mode, flow, icon size and wrapping, fits it to the tree, carries the focus across and updates
 * the menu ticks. The event filter keeps the list view the tree's size after each resize. The grid
 * lines live in a delegate set on the tree, and UpdateTicks keeps every item added by AddViewItems
 * or AddGridLinesItem in step with the current view and grid state.
 */
#include "ui/list_views.h"

#include <QAction>
#include <QEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace tessivar::ui {

// Draws each cell of the details view, then, while switched on, its right and bottom
// edges: together the grid between rows and columns.
class GridLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool On() const { return on_; }
    void SetOn(bool on) { on_ = on; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell is drawn first, so the lines sit on top of its background and selection.
        QStyledItemDelegate::paint(painter, option, index);
        if (!on_) {
            return;
        }
        // save and restore keep the pen change from reaching whatever the style draws next.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        const QRect cell = option.rect;
        // Only the right and bottom edges are drawn, so the edge two neighbouring cells share gets
        // one line, not two.
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        painter->restore();
    }

private:
    bool on_ = false;
};

// The list view, the delegate and this object are all children of the tree, so they go with it;
// the list view lies inside the tree's area.
ListViews::ListViews(QTreeWidget* tree, QSize smallIcons, QSize largeIcons)
    : QObject(tree),
      tree_(tree),
      iconView_(new QListView(tree)),
      gridLines_(new GridLineDelegate(tree)),
      smallIcons_(smallIcons),
      largeIcons_(largeIcons) {
    setObjectName(tree->objectName() + QStringLiteral("Views"));
    tree_->setItemDelegate(gridLines_);

    iconView_->setObjectName(tree->objectName() + QStringLiteral("Icons"));
    iconView_->setAccessibleName(tree->accessibleName());
    // With the model and the selection model shared, a selection or current row set in either view
    // shows in the other without any copying.
    iconView_->setModel(tree_->model());
    iconView_->setSelectionModel(tree_->selectionModel());
    iconView_->setSelectionMode(tree_->selectionMode());
    // Clicks in the list view select whole rows, matching the rows the tree selects.
    iconView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    iconView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    iconView_->setMovement(QListView::Static);
    iconView_->setResizeMode(QListView::Adjust);
    iconView_->setWrapping(true);
    iconView_->setUniformItemSizes(true);
    iconView_->setPalette(tree_->palette());
    // Hidden at first because view_ starts as Details, which the tree draws itself.
    iconView_->hide();
    // Lets eventFilter see the tree's resizes.
    tree_->installEventFilter(this);
}

std::array<QAbstractItemView*, 2> ListViews::Views() const {
    return {tree_, iconView_};
}

bool ListViews::GridLines() const {
    return gridLines_->On();
}

void ListViews::SetGridLines(bool on) {
    gridLines_->SetOn(on);
    // The delegate's flag changes nothing in the model, so the tree must be told to repaint.
    tree_->viewport()->update();
    UpdateTicks();
}

void ListViews::SetView(app::ListView view) {
    view_ = view;
    // The list view covers the tree, header included, in the three views it draws.
    switch (view) {
        // Details leaves the list view as it was last set up; it is hidden below.
        case app::ListView::Details:
            break;
        case app::ListView::LargeIcons:
            iconView_->setViewMode(QListView::IconMode);
            // Switching to IconMode sets free movement, so Static is set again after it.
            iconView_->setMovement(QListView::Static);
            iconView_->setFlow(QListView::LeftToRight);
            iconView_->setIconSize(largeIcons_);
            iconView_->setWordWrap(true);
            break;
        case app::ListView::SmallIcons:
            iconView_->setViewMode(QListView::ListMode);
            iconView_->setFlow(QListView::LeftToRight);
            iconView_->setIconSize(smallIcons_);
            iconView_->setWordWrap(false);
            break;
        case app::ListView::List:
            iconView_->setViewMode(QListView::ListMode);
            iconView_->setFlow(QListView::TopToBottom);
            iconView_->setIconSize(smallIcons_);
            iconView_->setWordWrap(false);
            break;
    }
    // Setting a view mode also resets the wrapping, and ListMode turns it off, so it is turned
    // back on here for every view.
    iconView_->setWrapping(true);
    const bool details = view == app::ListView::Details;
    // Read before the list view is shown or hidden, because hiding a widget that has the focus
    // moves the focus somewhere else.
    const bool hadFocus = tree_->hasFocus() || iconView_->hasFocus();
    // The list view is the tree's child, so the tree's own rect covers the whole tree, header
    // included.
    iconView_->setGeometry(tree_->rect());
    iconView_->setVisible(!details);
    if (!details) {
        // Raised so it is drawn above the tree's viewport and header, which are also the tree's
        // children.
        iconView_->raise();
    }
    // Whoever gives the list the focus gives it to the view that is shown.
    tree_->setFocusProxy(details ? nullptr : iconView_);
    // The focus only moves when the list already had it, so a change of view made from elsewhere
    // takes no focus.
    if (hadFocus) {
        (details ? static_cast<QWidget*>(tree_) : iconView_)->setFocus();
    }
    UpdateTicks();
}

std::array<QAction*, 4> ListViews::AddViewItems(QMenu* menu) {
    // Value-initialised, so any slot the loop does not fill stays null.
    std::array<QAction*, 4> items{};
    for (std::size_t i = 0; i < app::kViewMenuItems.size(); ++i) {
        const app::ViewMenuItem& item = app::kViewMenuItems[i];
        QAction* action = menu->addAction(QString::fromUtf8(item.Caption));
        action->setCheckable(true);
        // The view is captured by value, so each action switches to its own view.
        connect(action, &QAction::triggered, this, [this, view = item.View] { SetView(view); });
        viewItems_.emplace_back(action, item.View);
        items[i] = action;
    }
    UpdateTicks();
    return items;
}

QAction* ListViews::AddGridLinesItem(QMenu* menu) {
    QAction* action = menu->addAction(QString::fromUtf8(app::kGridLinesCaption));
    action->setCheckable(true);
    // Toggles from the delegate's state, not the action's, and SetGridLines then re-ticks every
    // grid item, so grid items in several menus stay in step.
    connect(action, &QAction::triggered, this, [this] { SetGridLines(!GridLines()); });
    gridItems_.push_back(action);
    UpdateTicks();
    return action;
}

// Runs after every change of view or grid lines and after every new item, so no item shows a stale
// tick.
void ListViews::UpdateTicks() {
    for (const auto& [action, view] : viewItems_) {
        action->setChecked(view == view_);
    }
    for (QAction* action : gridItems_) {
        action->setChecked(GridLines());
    }
}

bool ListViews::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::Resize) {
        // Returning the base result lets the tree handle its own resize as usual.
        iconView_->setGeometry(tree_->rect());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tessivar::ui
