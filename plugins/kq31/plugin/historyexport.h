#pragma once

#include <QString>

namespace Framework {
class Item;
}

namespace moduleKQ_31 {

// The events table (dates and counter states) as a file: a PDF, an HTML page or CSV, chosen
// by the end of the file name.
class HistoryExport
{
public:
    enum Form
    {
        Pdf,
        Html,
        Csv
    };

    static Form formOf(const QString& fileName);
    // The table as HTML (PDF and HTML forms) or as CSV rows.
    static QString text(Framework::Item* events, Form form);
    // Writes the table; false with a reason when the file cannot be written.
    static bool write(Framework::Item* events, const QString& fileName, QString* error = nullptr);
};

} // namespace moduleKQ_31
