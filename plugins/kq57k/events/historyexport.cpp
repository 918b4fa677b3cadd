/*
 * Turns the event table into one text and writes it as a file. run asks for a name and passes it
 * to write, which takes the format from the name, has text build the whole content and then either
 * prints it to PDF through a QTextDocument or streams it out as UTF-8. Cell values come from a
 * CellReader that lives for one export, while background colours are asked of the model itself.
 * Failures to open or write end in reportFailure.
 */
#include "historyexport.h"

#include "eventsproxymodel.h"
#include "item.h"
#include "model.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QMessageBox>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextStream>

namespace moduleKQ_57K {

namespace {

constexpr int DateColumn = 1;
// Column numbers of the model being exported, in output order; the header and the rows both run
// through this list, so they stay aligned.
constexpr int ExportedColumns[] = {DateColumn, 8, 9, 10, 11};

const QLatin1String CellStyle(" style=\"padding-left: 5px; padding-right: 5px;\">");

QString csvCell(const QString& text)
{
    // A separator, quote or line break inside a cell would otherwise split it or the row. Inner
    // quotes are doubled: a;"b" becomes "a;""b""", while plain text passes unchanged.
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A background may arrive as a brush or as a plain colour. Other values give an invalid colour,
// which makes text() leave out the bgcolor attribute.
QColor backgroundOf(const QVariant& value)
{
    if (value.userType() == QMetaType::QBrush)
        return value.value<QBrush>().color();
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    return QColor();
}

// Reads display values from the table's items when the model is the items' own table (or the
// events proxy over it, which passes them through): texts repeat on most rows, so each one is
// translated once per export instead of once per cell.
class CellReader
{
public:
    explicit CellReader(const QAbstractItemModel& model) : m_model(model)
    {
        m_items = qobject_cast<const Framework::Model*>(&model);
        if (!m_items) {
            m_proxy = qobject_cast<const EventsProxyModel*>(&model);
            if (m_proxy)
                m_items = qobject_cast<const Framework::Model*>(m_proxy->sourceModel());
        }
    }

    // Rows are read in order: each column keeps its place in its cells instead of looking
    // every cell up again. The model must not change while a reader is in use.
    QVariant value(int row, int column)
    {
        // Also the way for an events proxy whose source is not a Framework::Model: m_items is then
        // null and the model answers for itself.
        if (!m_items)
            return m_model.index(row, column).data(Qt::DisplayRole);
        int sourceRow = row;
        int sourceColumn = column;
        if (m_proxy) {
            // Proxy rows skip the hidden ones, while the cells are keyed by source row, so the
            // position is mapped first.
            const QModelIndex source = m_proxy->mapToSource(m_proxy->index(row, column));
            if (!source.isValid())
                return QVariant();
            sourceRow = source.row();
            sourceColumn = source.column();
        }
        const Framework::Item* cell = cellAt(sourceColumn, sourceRow);
        if (!cell)
            return QVariant();
        const QVariant raw = cell->value();
        // The cache is keyed by the raw text alone. A cell marked DoNotTranslate must stay out of
        // it, or it could receive the translation stored for another cell with the same text.
        if (raw.userType() != QMetaType::QString || cell->flags().testFlag(Framework::Item::DoNotTranslate))
            return cell->value(true);
        const QString text = raw.toString();
        auto known = m_translated.constFind(text);
        if (known == m_translated.constEnd())
            known = m_translated.insert(text, cell->value(true));
        return known.value();
    }

private:
    using Cells = QMap<int, Framework::Item*>;
    // The reading position in one source column. cells stays null for a column without an item,
    // and that result is remembered too.
    struct Cursor
    {
        const Cells* cells = nullptr;
        Cells::const_iterator at;
    };

    // Finds the cell by moving the column's cursor to the first key not below the row; a gap in
    // the keys gives null. Rows must be asked for in ascending order, since a cursor that has
    // reached the end stays there.
    const Framework::Item* cellAt(int column, int row)
    {
        auto found = m_cursors.find(column);
        if (found == m_cursors.end()) {
            Cursor cursor;
            if (const Framework::Item* columnItem = m_items->columnItem(column)) {
                cursor.cells = &columnItem->children();
                cursor.at = cursor.cells->constBegin();
            }
            found = m_cursors.insert(column, cursor);
        }
        Cursor& cursor = found.value();
        if (!cursor.cells)
            return nullptr;
        const Cells::const_iterator end = cursor.cells->constEnd();
        if (cursor.at != end && cursor.at.key() > row)
            cursor.at = cursor.cells->lowerBound(row);
        // A few steps forward are cheaper than a fresh look-up.
        for (int step = 0; cursor.at != end && cursor.at.key() < row; ++step) {
            // From key 3 to row 12 in a column without gaps, the loop steps to 4, 5, 6 and 7 and
            // then jumps to 12 by look-up.
            if (step == 4) {
                cursor.at = cursor.cells->lowerBound(row);
                break;
            }
            ++cursor.at;
        }
        return cursor.at != end && cursor.at.key() == row ? cursor.at.value() : nullptr;
    }

    const QAbstractItemModel& m_model;
    const Framework::Model* m_items = nullptr;
    const EventsProxyModel* m_proxy = nullptr;
    QHash<int, Cursor> m_cursors;
    QHash<QString, QVariant> m_translated;
};

void reportFailure(QWidget* parent)
{
    qDebug() << "Unable to open file!";
    QMessageBox::critical(parent, HistoryExport::tr("Chyba"),
                          HistoryExport::tr("Historii se nepodařilo uložit!"));
}

} // namespace

QString HistoryExport::fileFilter()
{
    // Qt separates file types with ";;". withExtension reads the extension from the "(*.ext" part,
    // so each entry has to keep that form.
    return tr("Formát PDF") + QStringLiteral(" (*.pdf);;") + tr("CSV (oddělený středníkem)") +
           QStringLiteral("(*.csv);;") + tr("Webová stránka") + QStringLiteral(" (*.htm;*.html)");
}

QString HistoryExport::withExtension(const QString& fileName, const QString& chosenFilter)
{
    // A name such as "log.1" already has a suffix and is left alone; formatOf then makes it CSV.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // The first pattern of the chosen type: "(*.htm;*.html)" gives ".htm".
    static const QRegularExpression pattern(QStringLiteral("\\(\\*(\\.[^;) ]+)"));
    // The pattern needs "(*." together, so the bracketed words in the CSV entry's description are
    // passed over and ".csv" is found.
    const QRegularExpressionMatch match = pattern.match(chosenFilter);
    return match.hasMatch() ? fileName + match.captured(1) : fileName;
}

HistoryExport::Format HistoryExport::formatOf(const QString& fileName)
{
    if (fileName.endsWith(QLatin1String(".pdf")))
        return Format::Pdf;
    if (fileName.endsWith(QLatin1String(".html")) || fileName.endsWith(QLatin1String(".htm")))
        return Format::Html;
    return Format::Csv;
}

QString HistoryExport::text(const QAbstractItemModel& model, Format format)
{
    // PDF shares the HTML markup, because write() feeds it to a QTextDocument; only the filler for
    // empty cells differs.
    const bool html = format != Format::Csv;
    const QString empty = format == Format::Html ? QStringLiteral("&nbsp") : QString();
    const int rows = model.rowCount();
    // The system's short date and time format, whatever language the program shows.
    const QLocale system = QLocale::system();
    CellReader reader(model);
    QString out;
    // A rough size per row, plus one for the header, to spare repeated growth of the string; a
    // longer text still fits.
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
            const QVariant value = reader.value(row, column);
            // The date cell is formatted from its date value, not from the model's own text for
            // it.
            const QString text = column == DateColumn
                                     ? system.toString(value.toDateTime(), QLocale::ShortFormat)
                                     : value.toString();
            if (!html) {
                out += csvCell(text) + QLatin1Char(';');
                continue;
            }
            out += QLatin1String("<td");
            // Asked of the exported model, not of its source, so the row colours of the events
            // proxy appear in the file while colouring is on.
            const QColor colour = backgroundOf(model.index(row, column).data(Qt::BackgroundRole));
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
    QString chosenFilter;
    const QString fileName = withExtension(
        QFileDialog::getSaveFileName(parent, tr("Uložit jako"), QString(), fileFilter(), &chosenFilter),
        chosenFilter);
    if (fileName.isEmpty())
        return;
    write(*model, fileName, parent, showLoader);
}

bool HistoryExport::write(const QAbstractItemModel& model, const QString& fileName, QWidget* parent,
                          const ShowLoader& showLoader)
{
    const Format format = formatOf(fileName);
    // Built before the file is opened, so the old content is not truncated until the new text is
    // ready.
    const QString content = text(model, format);

    QFile file(fileName);
    if (format == Format::Pdf) {
        // The printer does not say when it cannot write: try the file first.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            reportFailure(parent);
            return false;
        }
        file.close();
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFileName(fileName);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QTextDocument document;
        document.setHtml(content);
        // The callback may be empty, so it is checked before both calls. Showing and hiding
        // enclose the print call, with no return between them.
        if (showLoader)
            showLoader(true);
        document.print(&printer);
        if (showLoader)
            showLoader(false);
        // The trial opening emptied the file, so a size of 0 after printing means that nothing was
        // written, even if the printer reports no error.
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
    // Codec and byte order mark have to be set before the first output. The HTML table names no
    // encoding, so the mark is what identifies the file as UTF-8.
    stream.setCodec("UTF-8");
    stream.setGenerateByteOrderMark(true);
    stream << content;
    stream.flush();
    // The flush comes first because the stream buffers its text; a write error, such as a full
    // disk, might not show in either status before it.
    const bool ok = stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
    file.close();
    if (!ok) {
        reportFailure(parent);
        return false;
    }
    return true;
}

} // namespace moduleKQ_57K
