// The desktop's own message box behind the message seam.
#pragma once

#include "app/seams/message_service.h"

namespace tessivar::app {

// QMessageBox, titled with the program's title.
class QtMessageService final : public MessageService {
public:
    void Information(QWidget* parent, const QString& text) override;
    void Error(QWidget* parent, const QString& text) override;
    bool Question(QWidget* parent, const QString& text) override;
    bool DiscardQuestion(QWidget* parent, const QString& text) override;
    void About(QWidget* parent, const QString& programTitle, const QString& details) override;
    bool QuestionWithoutIcon(QWidget* parent, const QString& text) override;
    std::optional<QString> AskText(QWidget* parent, const QString& text,
                                   const QString& initial) override;
};

}  // namespace tessivar::app
