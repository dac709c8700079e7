// The rules of the run-log viewer: which file it may show (only a log of the application
// folder's Log folder), its text decoded from code page 950, finding text in it, and what
// the copy command copies. The decoded text is kept once, in the document that the window's
// text box shows: a log of hundreds of megabytes must not be held twice.
#pragma once

#include <QString>
#include <QTextDocument>
#include <memory>
#include <string>

#include "log/run_log_reader.h"

namespace tessivar::app {

class LogViewer {
public:
    explicit LogViewer(std::string appFolder);

    // The text goes into this document (the window's text box's) from now on; until it is
    // given, into one of the viewer's own.
    void ShowIn(QTextDocument* document);

    // Reads the log file; false, with Error() saying why, when it does not lie in the Log
    // folder or cannot be read. The text stays empty then.
    bool Open(const std::string& file);
    // Opens the log file for reading a piece at a time elsewhere: the text starts empty and
    // grows with Append. Nothing (with Error() saying why) when it is refused as Open
    // refuses it.
    std::unique_ptr<RunLogChunks> Start(const std::string& file);
    // The next piece of the text that Start began, added at the end.
    void Append(const QString& piece);
    // A read failed after the start (its errno): Error() says so.
    void ReadFailed(int errorCode);

    // A copy of the whole text, lines ending in LF.
    QString Text() const { return document_->toPlainText(); }
    // The file shown, links resolved; empty when none is.
    const std::string& Path() const { return path_; }
    // The file's name, for the window title; empty before a file is open.
    const QString& FileName() const { return fileName_; }
    const QString& Error() const { return error_; }

    // Where the next match of `what` starts, looking forward from `from` (or backward from
    // just before it), in any letter case, going round the end; -1 when there is none.
    // A match lies within one line.
    int FindNext(const QString& what, int from) const;
    int FindPrevious(const QString& what, int from) const;

    // The selected text, or the whole log when nothing is selected.
    QString TextToCopy(const QString& selection) const;

private:
    std::string appFolder_;
    std::string path_;
    // The viewer's own document, while no other was given.
    std::unique_ptr<QTextDocument> ownDocument_;
    QTextDocument* document_ = nullptr;
    QString fileName_;
    QString error_;
};

}  // namespace tessivar::app
