#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QWidget;

namespace moduleKQ_57K {

// Writes the event history table as CSV (";" after every cell), as an HTML table, or as that
// table printed to PDF, chosen by the end of the file name. Texts from the unit are escaped
// (HTML, PDF) or quoted (CSV) so they cannot break the file.
class HistoryExport
{
    Q_DECLARE_TR_FUNCTIONS(moduleKQ_57K::HistoryExport)
public:
    enum class Format
    {
        Csv,
        Html,
        Pdf
    };

    // Shows or hides the busy overlay while a PDF is printed.
    using ShowLoader = std::function<void(bool show)>;

    // The save dialog's filter, in the program's language.
    static QString fileFilter();
    // A name typed without extension gets the first one of the file type chosen in the dialog.
    static QString withExtension(const QString& fileName, const QString& chosenFilter);

    // Case-sensitive: ".HTML" is CSV.
    static Format formatOf(const QString& fileName);
    static QString text(const QAbstractItemModel& model, Format format);

    // Asks for a file name, then writes. Nothing happens when the dialog is cancelled.
    static void run(const QAbstractItemModel* model, QWidget* parent, const ShowLoader& showLoader);
    // Writes the file; a failure is logged and shown in a box. False when nothing was written.
    static bool write(const QAbstractItemModel& model, const QString& fileName, QWidget* parent,
                      const ShowLoader& showLoader);
};

} // namespace moduleKQ_57K
