/*
 * Drives the program's Qt file dialog service from inside its own modal loop. A zero-delay timer
 * fires once the dialog is the active modal widget, records how the dialog was set up, and then
 * either accepts a chosen path or rejects. The first test runs open and save cases through one
 * request shape and checks the returned path together with the accept mode, file mode, overwrite
 * prompt, start folder and filter. The second test polls until a save dialog appears and reads
 * which file it had already selected.
 */
#include "app/seams/file_dialog_service.h"
#include "app/services/qt_file_dialog_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace tessivar::app {
namespace {

// What the dialog showed, read while it is open; it then returns `choose`, or is
// cancelled when that is empty.
struct Seen {
    // Stays false when the timer finds no file dialog, so the first assertion fails instead of the
    // test reading default values.
    bool shown = false;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    // Starts true so that a save case fails unless the dialog really had its overwrite prompt
    // turned off.
    bool confirmsOverwrite = true;
    QString folder;
    QStringList filters;
};

TEST(QtFileDialogServiceTest, ShowsTheRequestAndReturnsTheChosenPath) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("舊.Rtm"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        bool open;
        QString choose;
        QString result;
    };
    const Case cases[] = {
        {true, existing, existing},
        {true, QString(), QString()},
        {false, dir.filePath(QStringLiteral("新")), dir.filePath(QStringLiteral("新"))},
        // The caller asks about an existing file, not the dialog.
        {false, existing, existing},
        {false, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open ? "open" : "save");
        SCOPED_TRACE(c.choose.toStdString());
        Seen seen;
        // Posted with zero delay, this runs only after Choose has entered the dialog's modal event
        // loop, which is when activeModalWidget returns the dialog.
        QTimer::singleShot(0, [&seen, &c] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            seen.shown = true;
            seen.mode = dialog->acceptMode();
            seen.fileMode = dialog->fileMode();
            seen.confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            seen.folder = dialog->directory().absolutePath();
            seen.filters = dialog->nameFilters();
            // A dialog that would ask about the existing file itself is not accepted.
            if (c.choose.isEmpty() || (!c.open && seen.confirmsOverwrite)) {
                dialog->reject();
            } else {
                dialog->selectFile(c.choose);
                static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name
            }
        });
        QtFileDialogService dialogs;
        // Choose blocks until the timer callback accepts or rejects. The request's last field is
        // the suggested file name, which is left empty here.
        const QString result = dialogs.Choose(
            nullptr, FileDialogRequest{c.open, dir.path(), QStringLiteral("備份設定檔案"),
                                       QStringLiteral("*.Rtm"), QString()});

        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(seen.mode, c.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        EXPECT_EQ(seen.fileMode, c.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (!c.open) {
            EXPECT_FALSE(seen.confirmsOverwrite);
        }
        EXPECT_EQ(seen.folder, dir.path());
        // The description and the pattern are joined as "description (pattern)" into a single name
        // filter.
        EXPECT_EQ(seen.filters, QStringList{QStringLiteral("備份設定檔案 (*.Rtm)")});
    }
}

// A save-file dialog opens with the suggested file chosen, so that Enter takes it.
TEST(QtFileDialogServiceTest, ASaveDialogShowsTheSuggestedFile) {
    QTemporaryDir dir;
    const QString suggested = dir.filePath(QStringLiteral("備份設定.Rtm"));
    QStringList selected;
    // Polls every 10 ms instead of firing once, since the dialog may not be modal yet on the first
    // tick. Stopping first keeps the callback from acting on any later dialog.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&selected, &look] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            look.stop();
            selected = dialog->selectedFiles();
            dialog->reject();
        }
    });
    look.start();
    FileDialogRequest request{false, dir.path(), QStringLiteral("備份設定檔案"),
                              QStringLiteral("*.Rtm"), suggested};
    QtFileDialogService dialogs;
    // Rejecting makes Choose return empty. What this test checks is the selection that was read
    // before the reject.
    EXPECT_TRUE(dialogs.Choose(nullptr, request).isEmpty());
    EXPECT_EQ(selected, QStringList{suggested});
}

}  // namespace
}  // namespace tessivar::app
