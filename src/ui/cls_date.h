// ClsDate: a date or time picker filling a host box, with whole-second values. Style 0
// shows the long date with a drop-down calendar, style 1 the time with up-down arrows,
// both in the Taiwan conventions whatever the machine's locale.
#pragma once

#include <QDateTimeEdit>
#include <QPointer>

#include "platform/date_time.h"

namespace tessivar::ui {

class ClsDate {
public:
    static constexpr int kLongDate = 0;
    static constexpr int kTime = 1;

    ClsDate() = default;
    ~ClsDate();
    ClsDate(const ClsDate&) = delete;
    ClsDate& operator=(const ClsDate&) = delete;

    // The host loses its border and becomes one line of text plus 8 pixels high.
    void SetPictureBox(QWidget* host);
    QWidget* PictureBox() const { return host_; }
    void SetStyle(int style) { style_ = style; }
    int Style() const { return style_; }
    // (Re)creates the picker in the host; another style than 0 or 1 creates nothing.
    void Create();
    QDateTimeEdit* Control() const { return control_; }

    DateTime Value() const;
    void SetValue(DateTime value);

private:
    QWidget* host_ = nullptr;
    QPointer<QDateTimeEdit> control_;
    int style_ = kLongDate;
};

}  // namespace tessivar::ui
