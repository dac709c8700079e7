/*
 * Puts a QDateTimeEdit inside a host widget and converts its fields to and from DateTime.
 * SetPictureBox must come before Create, because Create needs the host and the layout made for it.
 * Create also reads the style set before it. Value and SetValue both treat the editor's fields as
 * UTC wall-clock time, so no zone offset changes them. Before Create, or after a failed Create,
 * Value returns a default DateTime and SetValue does nothing.
 */
#include "ui/cls_date.h"

#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>

namespace tessivar::ui {

namespace {

// The picker holds wall-clock fields: kept in UTC, no time zone can shift them.
QDateTime WallClock(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

}  // namespace

ClsDate::~ClsDate() {
    // control_ is a QPointer, so if the host has already destroyed its child editor, the pointer
    // is null here and the delete does nothing.
    delete control_;
}

void ClsDate::SetPictureBox(QWidget* host) {
    host_ = host;
    if (host_ == nullptr) {
        return;
    }
    if (auto* frame = qobject_cast<QFrame*>(host_)) {
        frame->setFrameShape(QFrame::NoFrame);
    }
    host_->setFixedHeight(host_->fontMetrics().height() + 8);
    // Create adds the editor to the host's layout, so a layout must exist. One with no margins is
    // made only when the host has none.
    if (host_->layout() == nullptr) {
        auto* layout = new QHBoxLayout(host_);
        layout->setContentsMargins(0, 0, 0, 0);
    }
}

void ClsDate::Create() {
    // Recreating drops the old editor first, so a second Create never leaves two pickers in the
    // host.
    delete control_;
    control_ = nullptr;
    if (host_ == nullptr || (style_ != kLongDate && style_ != kTime)) {
        return;
    }
    control_ = new QDateTimeEdit(host_);
    control_->setLocale(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan));
    // This matches the UTC of WallClock, so a value set and read back keeps its hour and minute.
    control_->setTimeSpec(Qt::UTC);
    // The calendar of DateTime: years 100 to 9999.
    control_->setDateTimeRange(WallClock(100, 1, 1, 0, 0, 0), WallClock(9999, 12, 31, 23, 59, 59));
    if (style_ == kLongDate) {
        control_->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日' dddd"));
        control_->setCalendarPopup(true);
    } else {
        control_->setDisplayFormat(QStringLiteral("AP hh:mm:ss"));
    }
    host_->layout()->addWidget(control_);
}

DateTime ClsDate::Value() const {
    if (control_ == nullptr) {
        return DateTime();
    }
    const QDateTime value = control_->dateTime();
    const QDate date = value.date();
    const QTime time = value.time();
    // When FromCivil rejects the fields, the result falls back to a default DateTime.
    return DateTime::FromCivil(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                               time.second())
        .value_or(DateTime());
}

void ClsDate::SetValue(DateTime value) {
    if (control_ == nullptr) {
        return;
    }
    const CivilDateTime civil = value.ToCivil();
    control_->setDateTime(
        WallClock(civil.year, civil.month, civil.day, civil.hour, civil.minute, civil.second));
}

}  // namespace tessivar::ui
