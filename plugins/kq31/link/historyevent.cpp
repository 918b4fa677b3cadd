/*
 * Stores one reading as given; neither text is derived from or checked against the date.
 */
#include "historyevent.h"

namespace moduleKQ_31 {

HistoryEvent::HistoryEvent(const QString& valueText, const QString& dateText, const QDateTime& date,
                           QObject* parent)
    : QObject(parent), eventDate(date), eventValueText(valueText), eventDateText(dateText)
{
}

} // namespace moduleKQ_31
