/*
 * Keeps a count of the program's own open dialogs and says when the last one has closed. Each
 * wrapper holds a Scope while its inner dialog call runs, so AnyOpen stays true for that whole
 * time. The Scope's destructor lowers the count and runs the all-closed callback when it reaches
 * zero.
 */
#include "app/main_window/open_dialogs.h"

namespace tessivar::app {

// Uncounted windows are asked about only when a query was set; without one, only the count
// decides.
bool OpenDialogs::AnyOpen() const {
    return open_ > 0 || (otherOpen_ && otherOpen_());
}

// The callback runs only on the step down to zero. With two nested boxes (count 2), closing the
// inner one leaves 1 and nothing happens; closing the outer one reaches 0 and calls it, before the
// wrapped call's result reaches its caller.
OpenDialogs::Scope::~Scope() {
    if (--dialogs_.open_ == 0 && dialogs_.allClosed_) {
        dialogs_.allClosed_();
    }
}

namespace {

// The call, with the dialog it opens counted.
template <typename Call>
auto Counted(OpenDialogs& dialogs, Call call) {
    // The Scope is a local, so the count drops again when the call returns, and also when it
    // throws.
    const OpenDialogs::Scope open(dialogs);
    return call();
}

}  // namespace

// Every wrapper passes its arguments and the inner result through unchanged; only the counting is
// added.
void CountedMessageService::Information(QWidget* parent, const QString& text) {
    Counted(dialogs_, [&] { inner_.Information(parent, text); });
}

void CountedMessageService::Error(QWidget* parent, const QString& text) {
    Counted(dialogs_, [&] { inner_.Error(parent, text); });
}

bool CountedMessageService::Question(QWidget* parent, const QString& text) {
    return Counted(dialogs_, [&] { return inner_.Question(parent, text); });
}

bool CountedMessageService::DiscardQuestion(QWidget* parent, const QString& text) {
    return Counted(dialogs_, [&] { return inner_.DiscardQuestion(parent, text); });
}

void CountedMessageService::About(QWidget* parent, const QString& programTitle,
                                  const QString& details) {
    Counted(dialogs_, [&] { inner_.About(parent, programTitle, details); });
}

bool CountedMessageService::QuestionWithoutIcon(QWidget* parent, const QString& text) {
    return Counted(dialogs_, [&] { return inner_.QuestionWithoutIcon(parent, text); });
}

std::optional<QString> CountedMessageService::AskText(QWidget* parent, const QString& text,
                                                      const QString& initial) {
    return Counted(dialogs_, [&] { return inner_.AskText(parent, text, initial); });
}

QString CountedFileDialogService::Choose(QWidget* parent, const FileDialogRequest& request) {
    return Counted(dialogs_, [&] { return inner_.Choose(parent, request); });
}

std::string CountedFolderPicker::Browse(QWidget* parent, const QString& title,
                                        const std::string& initial) {
    return Counted(dialogs_, [&] { return inner_.Browse(parent, title, initial); });
}

}  // namespace tessivar::app
