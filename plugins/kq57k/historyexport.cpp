/*
 * Saves a table model to a file as PDF, HTML or semicolon-separated text. run() asks for a name
 * and passes it to write(), where formatOf() picks the format from the ending and text() builds
 * the whole content in memory, as an HTML table or as CSV. PDF starts from HTML too, which
 * QTextDocument renders onto a printer that outputs to the file. When write() finds that the file
 * could not be written, it shows a message box and returns false.
 */
#include "historyexport.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPrinter>
#include <QTextDocument>
#include <QTextStream>

namespace moduleKQ_57K {

namespace {

constexpr int DateColumn = 1;
// Source columns in output order; header and body both loop over this array, so they stay aligned.
constexpr int ExportedColumns[] = {DateColumn, 8, 9, 10, 11};

const QLatin1String CellStyle(" style=\"padding-left: 5px; padding-right: 5px;\">");

// Quotes a cell only if it holds a separator, a quote or a line break. Inner quotes are doubled:
// a;"b" becomes "a;""b""".
QString csvCell(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A model may answer the background role with a brush or with a plain colour. Anything else gives
// an invalid colour, which text() takes as no background.
QColor backgroundOf(const QVariant& value)
{
    if (value.userType() == QMetaType::QBrush)
        return value.value<QBrush>().color();
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    return QColor();
}

void reportFailure(QWidget* parent)
{
    qDebug() << "Unable to open file!";
    QMessageBox::critical(parent, HistoryExport::tr("Chyba"),
                          HistoryExport::tr("Historii se nepodařilo uložit!"));
}

} // namespace

// run() does not ask which entry was selected in the dialog; the ending of the returned name sets
// the format. The text holds accented letters, so it is decoded with fromUtf8().
const char* const HistoryExport::FileFilter =
    "Formát PDF (*.pdf);;CSV (oddělený středníkem)(*.csv);;Webová stránka (*.htm;*.html)";

HistoryExport::Format HistoryExport::formatOf(const QString& fileName)
{
    if (fileName.endsWith(QLatin1String(".pdf")))
        return Format::Pdf;
    if (fileName.endsWith(QLatin1String(".html")) || fileName.endsWith(QLatin1String(".htm")))
        return Format::Html;
    // Also the answer for a name without an ending.
    return Format::Csv;
}

QString HistoryExport::text(const QAbstractItemModel& model, Format format)
{
    const bool html = format != Format::Csv;
    const QString empty = format == Format::Html ? QStringLiteral("&nbsp") : QString();
    const int rows = model.rowCount();
    // The system's short date and time format, whatever language the program shows.
    const QLocale system = QLocale::system();
    QString out;
    // A rough size per row, to spare repeated reallocation; longer content still fits.
    out.reserve((rows + 1) * (html ? 400 : 120));

    if (html)
        out +=
            QLatin1String("<table border=\"1\" style=\"border-collapse: collapse; white-space: nowrap;\">\n"
                          "<thead><tr>");
    for (int column : ExportedColumns) {
        const QString header = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (html)
            out += QLatin1String("<th>") + header.toHtmlEscaped() + QLatin1String("</th>");
        else
            out += csvCell(header) + QLatin1Char(';');
    }
    if (html)
        out += QLatin1String("</tr></thead>");
    out += QLatin1String("\r\n");
    if (html)
        out += QLatin1String("<tbody>");

    for (int row = 0; row < rows; ++row) {
        if (html)
            out += QLatin1String("<tr>");
        for (int column : ExportedColumns) {
            const QModelIndex cell = model.index(row, column);
            const QVariant value = cell.data(Qt::DisplayRole);
            // An empty string in the date column converts to an invalid QDateTime, which comes out
            // as empty text.
            const QString text = column == DateColumn
                                     ? system.toString(value.toDateTime(), QLocale::ShortFormat)
                                     : value.toString();
            if (!html) {
                // The separator follows each cell, the last included, so header and rows alike end
                // in ";" before the line break.
                out += csvCell(text) + QLatin1Char(';');
                continue;
            }
            out += QLatin1String("<td");
            const QColor colour = backgroundOf(cell.data(Qt::BackgroundRole));
            if (colour.isValid())
                out += QLatin1String(" bgcolor=\"") + colour.name() + QLatin1Char('"');
            out += CellStyle;
            out += text.isEmpty() ? empty : text.toHtmlEscaped();
            out += QLatin1String("</td>");
        }
        if (html)
            out += QLatin1String("</tr>");
        out += QLatin1String("\r\n");
    }
    if (html)
        out += QLatin1String("</tbody></table>");
    return out;
}

void HistoryExport::run(const QAbstractItemModel* model, QWidget* parent, const ShowLoader& showLoader)
{
    if (!model)
        return;
    const QString fileName =
        QFileDialog::getSaveFileName(parent, tr("Uložit jako"), QString(), QString::fromUtf8(FileFilter));
    // Empty when the dialog was cancelled.
    if (fileName.isEmpty())
        return;
    write(*model, fileName, parent, showLoader);
}

bool HistoryExport::write(const QAbstractItemModel& model, const QString& fileName, QWidget* parent,
                          const ShowLoader& showLoader)
{
    const Format format = formatOf(fileName);
    const QString content = text(model, format);

    QFile file(fileName);
    if (format == Format::Pdf) {
        // The printer does not say when it cannot write: try the file first.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            reportFailure(parent);
            return false;
        }
        // The attempt has also cut the file to zero length, so the size test after printing can
        // tell that nothing was written.
        file.close();
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFileName(fileName);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QTextDocument document;
        document.setHtml(content);
        if (showLoader)
            showLoader(true);
        document.print(&printer);
        if (showLoader)
            showLoader(false);
        if (printer.printerState() == QPrinter::Error || file.size() == 0) {
            reportFailure(parent);
            return false;
        }
        return true;
    }

    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        reportFailure(parent);
        return false;
    }
    QTextStream stream(&file);
    // Without this the stream would encode in the codec of the system's locale.
    stream.setCodec("UTF-8");
    stream.setGenerateByteOrderMark(true);
    stream << content;
    // Pushes the buffered text out, so that the stream status and the file error checked next
    // cover the whole content.
    stream.flush();
    const bool ok = stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
    file.close();
    if (!ok) {
        reportFailure(parent);
        return false;
    }
    return true;
}

} // namespace moduleKQ_57K
