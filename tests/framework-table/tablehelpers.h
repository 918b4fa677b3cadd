/*
 * Gives table tests a small ready-made item table, a view class whose column resizing is merely
 * counted, and a colour comparison with some slack.
 */
#pragma once

#include "item.h"
#include "tableview.h"

#include <QImage>
#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace tablehelpers {

// Eight rows: a text column, a bool column and a number column with limits.
inline std::unique_ptr<Framework::Item> makeTable()
{
    // Each column's "_index" fixes its place: name 0, on 1, count 2. Cells start from the inner
    // defaults: "x", false and 0.
    QJsonObject description = QJsonDocument::fromJson(R"({
        "_row_count": 8,
        "name": {"_index": 0, "_default_value": "Jméno", "_children_role": "dynamic",
                 "name": {"_index": 0, "_default_value": "x"}},
        "on": {"_index": 1, "_default_value": "Zapnuto", "_children_role": "dynamic",
               "on": {"_index": 0, "_default_value": false}},
        "count": {"_index": 2, "_default_value": "Počet", "_children_role": "dynamic",
                  "count": {"_index": 0, "_default_value": 0, "_min": 0, "_max": 10}}
    })").object();
    return std::make_unique<Framework::Item>(QStringLiteral("table"), nullptr, description);
}

class Table : public Framework::TableView
{
public:
    using Framework::TableView::TableView;
    void resizeColumns() override { ++resizes; }
    using Framework::TableView::edit;
    int resizes = 0;
};

// Compares channel by channel and ignores alpha: with tolerance 3, red 100 matches 103 but not
// 104.
inline bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace tablehelpers
