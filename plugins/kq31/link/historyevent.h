#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace moduleKQ_31 {

// One counter reading of the device's history, owned by the status that holds it.
class HistoryEvent : public QObject
{
    Q_OBJECT
public:
    HistoryEvent(const QString& valueText, const QString& dateText, const QDateTime& date,
                 QObject* parent = nullptr);

    QDateTime date() const { return eventDate; }
    QString valueText() const { return eventValueText; }
    QString dateText() const { return eventDateText; }

private:
    QDateTime eventDate;
    QString eventValueText;
    QString eventDateText;
};

} // namespace moduleKQ_31
