// The plug-in object's history: the events table filled from the unit's counter history,
// and its export into a file.
#include "configuration.h"
#include "historyexport.h"
#include "kq_31.h"
#include "localconnector.h"
#include "widget.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace moduleKQ_31 {

void KQ_31::wirePeriphery()
{
    if (configuration)
        connect(configuration, &Configuration::configurationLoaded, this, &KQ_31::historyAfterLoad,
                Qt::UniqueConnection);
    connect(this, &KQ_31::disconnectDeviceSignal, this, [this] { emit historyAvaliable(false); });
}

void KQ_31::historyAfterLoad(bool ok)
{
    // Only a live unit has a counter history to show; anything else has no export.
    if (ok && online && source == SourceLocal && connector)
        loadEvents();
    else
        emit historyAvaliable(false);
}

void KQ_31::loadEvents()
{
    if (!connector || !configuration || !configuration->eventsItem())
        return;
    connect(this, qOverload<Framework::Item*>(&KQ_31::loadEvents), connector, &LocalConnector::loadEvents,
            Qt::UniqueConnection);
    connect(connector, &LocalConnector::eventsLoaded, this, &KQ_31::eventsLoaded, Qt::UniqueConnection);
    emit loadEvents(configuration->eventsItem());
}

void KQ_31::clearEvents()
{
    if (!connector || !configuration || !configuration->eventsItem())
        return;
    connect(this, &KQ_31::cleanEvents, connector, &LocalConnector::clearEvents, Qt::UniqueConnection);
    emit cleanEvents(configuration->eventsItem());
}

void KQ_31::eventsLoaded(bool ok)
{
    emit showLoaderSignal(false, QString());
    emit historyAvaliable(ok && online);
}

void KQ_31::exportHistory()
{
    Framework::Item* events = configuration ? configuration->eventsItem() : nullptr;
    if (!events)
        return;
    const QString pdfFilter = tr("Formát PDF") + QStringLiteral(" (*.pdf)");
    const QString csvFilter = tr("CSV (oddělený středníkem)") + QStringLiteral("(*.csv)");
    const QString htmlFilter = tr("Webová stránka") + QStringLiteral(" (*.htm;*.html)");
    QString chosenFilter;
    // Without a parent: the host may release the frame, and this object, while the dialog is up.
    QPointer<KQ_31> self(this);
    QString fileName = QFileDialog::getSaveFileName(
        nullptr, tr("Uložit jako"), QString(),
        pdfFilter + QStringLiteral(";;") + csvFilter + QStringLiteral(";;") + htmlFilter, &chosenFilter);
    if (!self)
        return;
    if (fileName.isEmpty()) {
        qDebug() << "Unable to open file!";
        return;
    }
    // The history as it is now, after the dialog.
    events = configuration ? configuration->eventsItem() : nullptr;
    if (!events)
        return;
    // The ending decides the form: a name typed without one takes the chosen type's.
    if (QFileInfo(fileName).suffix().isEmpty()) {
        if (chosenFilter == pdfFilter)
            fileName += QStringLiteral(".pdf");
        else if (chosenFilter == htmlFilter)
            fileName += QStringLiteral(".html");
        else
            fileName += QStringLiteral(".csv");
    }
    const bool pdf = HistoryExport::formOf(fileName) == HistoryExport::Pdf;
    if (pdf)
        emit showLoaderSignal(true, QString());
    QString reason;
    const bool written = HistoryExport::write(events, fileName, &reason);
    if (pdf)
        emit showLoaderSignal(false, QString());
    if (!written) {
        qDebug() << "Unable to open file!" << fileName << reason;
        runBox(QMessageBox::Critical, tr("Chyba"),
               tr("Historii nelze uložit do souboru %1.").arg(QDir::toNativeSeparators(fileName)));
    }
}

} // namespace moduleKQ_31
