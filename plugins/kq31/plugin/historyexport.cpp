/*
 * Turns the events tree into one string and writes that to disk. The file name decides the form,
 * the form decides between HTML and semicolon-separated text, and the string then goes through a
 * printer into a PDF or through a UTF-8 stream into the file. The tree is stored by column: a
 * child of the events item holds the heading as its value and the cells as its children, keyed by
 * row. Nothing is kept between calls.
 */
#include "historyexport.h"

#include "item.h"

#include <QFile>
#include <QPrinter>
#include <QTextDocument>
#include <QTextStream>

namespace moduleKQ_31 {

namespace {

// Quotes a cell only when it holds the separator, a quote or a line break: a;b"c becomes "a;b""c",
// while plain text passes unchanged.
QString csvCell(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Doubled before the outer quotes are added, or those would be doubled too.
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

HistoryExport::Form HistoryExport::formOf(const QString& fileName)
{
    if (fileName.endsWith(QLatin1String(".pdf")))
        return Pdf;
    if (fileName.endsWith(QLatin1String(".html")) || fileName.endsWith(QLatin1String(".htm")))
        return Html;
    return Csv;
}

QString HistoryExport::text(Framework::Item* events, Form form)
{
    const bool html = form != Csv;
    QString out;
    if (!events)
        return out;
    if (html) {
        out += QStringLiteral("<table border=\"1\" style=\"border-collapse: collapse;\">\n");
        out += QStringLiteral("<thead><tr>");
        for (Framework::Item* column : events->children())
            out +=
                QStringLiteral("<th>") + column->value().toString().toHtmlEscaped() + QStringLiteral("</th>");
        out += QStringLiteral("</tr></thead><tbody>");
    }
    // The column under key 0 sets the rows for the whole table; a later column without a cell in
    // such a row gives an empty one.
    Framework::Item* first = events->children().value(0);
    const QList<int> rows = first ? first->children().keys() : QList<int>();
    for (const int row : rows) {
        if (html)
            out += QStringLiteral("<tr>");
        for (Framework::Item* column : events->children()) {
            Framework::Item* cell = column->children().value(row);
            const QString cellText = cell ? cell->value(true).toString() : QString();
            if (html) {
                out += QStringLiteral("<td>") + cellText.toHtmlEscaped();
                // An empty cell keeps its frame in a browser; the printed table needs nothing.
                if (cellText.isEmpty() && form != Pdf)
                    out += QStringLiteral("&nbsp");
                out += QStringLiteral("</td>");
            } else {
                // The separator follows the last cell as well: cells a and b give a;b; and then
                // the line end.
                out += csvCell(cellText) + QLatin1Char(';');
            }
        }
        if (html)
            out += QStringLiteral("</tr>");
        out += QStringLiteral("\r\n");
    }
    if (html)
        out += QStringLiteral("</tbody></table>");
    return out;
}

bool HistoryExport::write(Framework::Item* events, const QString& fileName, QString* error)
{
    const Form form = formOf(fileName);
    const QString content = text(events, form);
    QFile file(fileName);
    // Opened for every form: the printer reports no failure of its own.
    if (fileName.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (form == Pdf) {
        // The printer opens the path by itself, so this handle is released first.
        file.close();
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFileName(fileName);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QTextDocument document;
        document.setHtml(content);
        document.print(&printer);
        return true;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream.setGenerateByteOrderMark(true);
    stream << content;
    // Flushed and closed before the check, so that a failure while the buffers are written out
    // shows in the status or the error.
    stream.flush();
    file.close();
    if (stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace moduleKQ_31
