// The rules of the preview dialog: its title, the line that says how far the preview is,
// one row per item a run would act on (what becomes of it, and the item), and the totals
// in the form of the run summary. A test drives it without widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "engine/item_outcome.h"
#include "engine/run_preview.h"

namespace tessivar::app {

inline constexpr const char* kPreviewMenuCaption = "預覽備份...";
inline constexpr const char* kPreviewRunning = "正在預覽...";
// The dialog lists at most this many items (a first backup of a large tree lists every
// file); the rest are counted in a last row and in the totals. The command line lists all.
inline constexpr std::size_t kPreviewRowLimit = 10000;

class PreviewRules {
public:
    struct Row {
        QString Action;  // "新檔案", "刪除" ...
        QString Item;    // the path
        bool Failure = false;
    };
    struct Total {
        QString Label;
        QString Value;
    };

    explicit PreviewRules(const QString& jobName) : jobName_(jobName) {}

    QString Title() const;
    static QStringList ColumnCaptions();
    // "正在預覽..." until the preview has ended; then what it found, or that it was
    // stopped.
    QString StatusText() const;
    bool Running() const { return running_; }

    // The preview has ended with these items (only what it lists becomes a row); notListed:
    // the items it left out beyond kPreviewRowLimit.
    void Finish(const std::vector<ItemReport>& items, const PreviewResult& result,
                std::size_t notListed = 0);

    const std::vector<Row>& Rows() const { return rows_; }
    // Empty until the preview has ended.
    const std::vector<Total>& Totals() const { return totals_; }

private:
    QString jobName_;
    bool running_ = true;
    PreviewResult result_;
    std::vector<Row> rows_;
    std::vector<Total> totals_;
};

}  // namespace tessivar::app
