#pragma once

#include "connectable.h"

#include <QDateTimeEdit>

namespace Framework {

// Date-time edit bound to a text item. Reads ISO 8601 text; writes "yyyy-MM-dd,HH:mm:ss"
// followed by the local zone in quarter hours ("+04" in UTC+1, "-4" in UTC-1).
class DateTimeEditConnectable : public QDateTimeEdit, public Connectable
{
    Q_OBJECT
public:
    explicit DateTimeEditConnectable(QWidget* parent = nullptr);

    void connect(Item* item) override;

    // The zone suffix for a UTC offset in seconds, and the whole written text.
    static QString zoneText(int offsetSeconds);
    static QString formatDateTime(const QDateTime& dateTime, int offsetSeconds);
    // ISO 8601 text, or the form this widget writes; invalid when neither.
    static QDateTime parseDateTime(const QString& text);

signals:
    void valueChanged(QString value);
    void focusIn();
    void focusOut();

public slots:
    void setString(QVariant text);
    void changed();

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool updating = false;
};

} // namespace Framework
