/*
 * Keeps a date-time edit and a text item in step. Text from the item goes through setString and
 * parseDateTime into the edit; an edit by the user goes back through changed and formatDateTime as
 * valueChanged, which connect wires to the item. The updating flag separates the two directions,
 * so that loading a value is not taken for an edit.
 */
#include "datetimeeditconnectable.h"

#include <QDebug>
#include <QEvent>
#include <QRegularExpression>

namespace Framework {

DateTimeEditConnectable::DateTimeEditConnectable(QWidget* parent) : QDateTimeEdit(parent)
{
    QObject::connect(this, SIGNAL(dateTimeChanged(QDateTime)), this, SLOT(changed()));
}

void DateTimeEditConnectable::connect(Item* boundItem)
{
    item = boundItem;
    QObject::connect(item, SIGNAL(valueChanged(QVariant)), this, SLOT(setString(QVariant)));
    QObject::connect(this, &DateTimeEditConnectable::valueChanged, item,
                     qOverload<QVariant>(&Item::setCurrentValue));
    // Signals report only later changes, so the present value is loaded by hand.
    setString(item->value(true).toString());
    applyToolTip(this, item);
}

// Whole-number division drops anything under a quarter hour. 3600 gives "04", 19800 gives "22" and
// 0 gives "00"; -3600 gives "-4", which already has two characters and is not padded.
QString DateTimeEditConnectable::zoneText(int offsetSeconds)
{
    // Quarter hours, so that half-hour zones come out right too.
    QString zone = QString::number(offsetSeconds / 900);
    if (zone.size() == 1)
        zone.prepend(QLatin1Char('0'));
    return zone;
}

QString DateTimeEditConnectable::formatDateTime(const QDateTime& dateTime, int offsetSeconds)
{
    const QString zone = zoneText(offsetSeconds);
    QString result = dateTime.toString(QStringLiteral("yyyy-MM-dd,HH:mm:ss"));
    if (!zone.startsWith(QLatin1Char('-')))
        result += QLatin1Char('+');
    return result + zone;
}

QDateTime DateTimeEditConnectable::parseDateTime(const QString& text)
{
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
    if (dateTime.isValid())
        return dateTime;
    // Qt's ISO parser no longer takes the written form back: read its local date and time
    // and ignore the short zone suffix, which only records where it was written.
    static const QRegularExpression written(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}),(\\d{2}:\\d{2}:\\d{2})(?:[+-]\\d{1,3})?$"));
    const QRegularExpressionMatch match = written.match(text);
    if (match.hasMatch())
        dateTime = QDateTime::fromString(match.captured(1) + QLatin1Char('T') + match.captured(2), Qt::ISODate);
    return dateTime;
}

void DateTimeEditConnectable::setString(QVariant text)
{
    const QString value = text.toString();
    const QDateTime dateTime = parseDateTime(value);
    if (dateTime.isValid()) {
        // setDateTime emits dateTimeChanged before it returns; without the flag, changed would
        // send the text straight back to the item.
        updating = true;
        setDateTime(dateTime);
        updating = false;
    } else if (!value.isEmpty()) {
        // Unreadable text leaves the shown date as it was; empty text does the same without a log
        // line.
        qDebug() << "Date is invalid" << value;
    }
}

void DateTimeEditConnectable::changed()
{
    if (updating)
        return;
    const QString result = formatDateTime(dateTime(), QDateTime::currentDateTime().offsetFromUtc());
    qDebug() << result;
    emit valueChanged(result);
}

void DateTimeEditConnectable::changeEvent(QEvent* event)
{
    // Qt can send change events before connect has run, while item is still null.
    if (event->type() == QEvent::LanguageChange && item) {
        setString(item->value(true).toString());
        applyToolTip(this, item);
    }
    QDateTimeEdit::changeEvent(event);
}

void DateTimeEditConnectable::focusInEvent(QFocusEvent* event)
{
    emit focusIn();
    QDateTimeEdit::focusInEvent(event);
}

void DateTimeEditConnectable::focusOutEvent(QFocusEvent* event)
{
    emit focusOut();
    QDateTimeEdit::focusOutEvent(event);
}

} // namespace Framework
