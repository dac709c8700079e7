/*
 * Shows a job's preview. The constructor builds a status label, an item list with PreviewRules'
 * column captions, a totals list and a close button, and creates the PreviewWorker as a child.
 * Start launches the worker. When the worker emits finished, ShowResult hands its items, result
 * and not-listed entries to rules_.Finish, fills both lists from the rules' rows and totals, and
 * emits previewShown. Every ending of the dialog passes through done, which stops the worker
 * before QDialog ends it, and the destructor stops it as well.
 */
#include "ui/frm_preview.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/runs/preview_worker.h"

namespace tessivar::ui {

namespace {

// Builds a flat list: no tree decorations, rows of equal height and extended selection. There is
// one column per caption, and the first column is sized to its contents.
QTreeWidget* MakeList(QWidget* parent, const QString& name, const QString& accessibleName,
                      const QStringList& captions) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setColumnCount(static_cast<int>(captions.size()));
    list->setHeaderLabels(captions);
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    return list;
}

}  // namespace

// rules_ is built from the job's name and gives the window title and the first status text. The
// worker gets the job and the clock and is owned by this dialog.
FrmPreview::FrmPreview(const JobRecord& job, const Clock& clock, QWidget* parent)
    : QDialog(parent),
      rules_(QString::fromStdString(job.Name)),
      worker_(new app::PreviewWorker(job, clock, this)),
      statusLabel_(new QLabel(this)),
      itemList_(MakeList(this, QStringLiteral("lstPreview"), QStringLiteral("預覽的項目"),
                         app::PreviewRules::ColumnCaptions())),
      totalsList_(MakeList(this, QStringLiteral("lstPreviewTotals"), QStringLiteral("預覽的總計"),
                           {QStringLiteral("總計"), QStringLiteral("數量")})),
      closeButton_(new QPushButton(QStringLiteral("關閉"), this)) {
    setObjectName(QStringLiteral("frmPreview"));
    setAccessibleName(rules_.Title());
    setWindowTitle(rules_.Title());
    resize(720, 600);

    statusLabel_->setObjectName(QStringLiteral("lblPreviewStatus"));
    statusLabel_->setAccessibleName(QStringLiteral("預覽狀態"));
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setText(rules_.StatusText());
    // The totals can be read but not selected; the item list keeps the extended selection MakeList
    // gave it.
    totalsList_->setSelectionMode(QAbstractItemView::NoSelection);
    closeButton_->setObjectName(QStringLiteral("btnPreviewClose"));
    closeButton_->setAccessibleName(QStringLiteral("關閉預覽"));
    closeButton_->setDefault(true);
    // The close button goes through reject, which reaches done, so closing by button, Esc or title
    // bar all stop the worker.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statusLabel_);
    layout->addWidget(itemList_, 1);
    layout->addWidget(totalsList_);
    layout->addLayout(buttons);

    // ShowResult runs once per finished signal and appends rows without clearing, so the lists are
    // filled once per preview.
    connect(worker_, &app::PreviewWorker::finished, this, &FrmPreview::ShowResult);
}

FrmPreview::~FrmPreview() {
    // The worker is a child: its destruction stops the preview and waits for its thread.
    worker_->Stop();
}

// Stop comes before QDialog::done, so the worker is told to end while the dialog and its lists
// still exist.
void FrmPreview::done(int result) {
    worker_->Stop();
    QDialog::done(result);
}

void FrmPreview::Start() {
    worker_->Start();
}

// Finish must come before the rules' rows, totals and status text are read. Rows are built first
// and added in one addTopLevelItems call, and a failed row is coloured dark red in its action
// column only.
void FrmPreview::ShowResult() {
    rules_.Finish(worker_->Items(), worker_->Result(), worker_->NotListed());
    statusLabel_->setText(rules_.StatusText());
    const QBrush failure(Qt::darkRed);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rules_.Rows().size()));
    for (const app::PreviewRules::Row& row : rules_.Rows()) {
        auto* item = new QTreeWidgetItem(QStringList{row.Action, row.Item});
        if (row.Failure) {
            item->setForeground(0, failure);
        }
        items.append(item);
    }
    itemList_->addTopLevelItems(items);
    QList<QTreeWidgetItem*> totals;
    for (const app::PreviewRules::Total& total : rules_.Totals()) {
        totals.append(new QTreeWidgetItem(QStringList{total.Label, total.Value}));
    }
    totalsList_->addTopLevelItems(totals);
    // The totals are few: shown whole, never behind a scroll bar.
    if (!totals.isEmpty()) {
        // The height is the header's hint plus one row height per total plus both frame edges. For
        // example, a 24-pixel header, three totals of 20 pixels and a 1-pixel frame give 24 + 60 +
        // 2 = 86. Row 0's height stands for every row.
        totalsList_->setFixedHeight(totalsList_->header()->sizeHint().height() +
                                    static_cast<int>(totals.size()) *
                                        totalsList_->sizeHintForRow(0) +
                                    2 * totalsList_->frameWidth());
    }
    emit previewShown();
}

}  // namespace tessivar::ui
