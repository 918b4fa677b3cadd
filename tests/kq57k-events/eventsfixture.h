#pragma once

#include "configuration.h"
#include "event.h"
#include "model.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace eventstest {

// One row of the events table as the links write it.
struct Row
{
    int type = 0;
    QDateTime date; // invalid: an event from before the unit's clock was set (1970)
    int user = -1;
    int input = -1;
    int output = -1;
    QString text;
    QString source;
    QString direction;
    QString details;
};

// The plug-in's configuration with its events and users tables.
class Fixture
{
public:
    Fixture() : configuration(&ok) {}

    Framework::Model* events() const { return configuration.eventsModel; }
    Framework::Model* users() const { return configuration.usersModel; }

    void setRows(const QVector<Row>& rows)
    {
        configuration.events->setRowCount(rows.size());
        for (int row = 0; row < rows.size(); ++row) {
            const Row& r = rows.at(row);
            moduleKQ_57K::Event::Filter filter;
            filter.date = r.date.isValid() ? r.date : QDateTime(QDate(1970, 1, 1), QTime(0, 0));
            filter.type = r.type;
            filter.user = r.user;
            filter.input = r.input;
            filter.output = r.output;
            set(0, row, QVariant::fromValue(filter));
            set(1, row, r.date.isValid() ? QVariant(r.date) : QVariant(QString()));
            set(6, row, r.type);
            set(8, row, r.text);
            set(9, row, r.source);
            set(10, row, r.direction);
            set(11, row, r.details);
        }
    }

    bool ok = false;
    moduleKQ_57K::Configuration configuration;

private:
    void set(int column, int row, const QVariant& value)
    {
        if (Framework::Item* cell = events()->item(column, row))
            cell->setValue(value);
    }
};

inline QDateTime at(int day, int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second, ms));
}

// Six rows: power on, output Y off by user 5, output X on by user 1, credit check, input B on,
// and an undated event of type 0.
inline QVector<Row> sampleRows()
{
    return {
        {12, at(1, 10, 0), -1, -1, -1, "zapnutí napájení", "", "", ""},
        {5, at(2, 8, 30, 15, 250), 4, -1, 1, "vypnutí výstupu SMS", "Eva", "výstup Y", ""},
        {1, at(3, 9, 0), 0, -1, 0, "zapnutí výstupu SMS", "Jan", "výstup X", ""},
        {26, at(4, 12, 0), -1, -1, -1, "kontrola kreditu", "", "", "kredit 120 Kč"},
        {10, at(5, 18, 45), -1, 1, -1, "aktivace vstupu", "", "vstup B", ""},
        {0, QDateTime(), -1, -1, -1, "žádná událost", "", "", ""},
    };
}

} // namespace eventstest
