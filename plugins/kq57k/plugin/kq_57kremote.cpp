// The plug-in object's side of a remote session: the remote connector never sees the host's
// tunnel; its traffic leaves as this object's signals and comes back through the tunnel slots.
#include "kq_57k.h"
#include "remoteconnector.h"
#include "signatureconnect.h"

#include <QDebug>

#include <utility>

namespace moduleKQ_57K {

namespace {
RemoteConnector* remoteOf(Connector* c)
{
    return qobject_cast<RemoteConnector*>(c);
}
} // namespace

void KQ_57K::createRemoteConnector()
{
    if (_connector) {
        _connector->deleteLater();
        stopThread();
    }
    // The connector keeps the base record by reference: the host writes the tunnel's
    // parameters into it before connecting.
    auto* remote = new RemoteConnector(info);
    _connector = remote;
    connect(remote, &RemoteConnector::flashIndicator, this, &KQ_57K::flashIndicator);
    connect(remote, &RemoteConnector::sendCmdSignal, this, &KQ_57K::sendToVorxSignal);
    connect(remote, &RemoteConnector::bulkDownloadToBeStartedSignal, this,
            &KQ_57K::bulkDownloadToBeStartedSignal);
    connect(remote, &RemoteConnector::uploadBulkSignal, this, &KQ_57K::uploadBulk);
    connect(remote, &RemoteConnector::closeVorxSignal, this, &KQ_57K::closeVorxSignal);
}

void KQ_57K::saveOutcomeKnown(bool known)
{
    _saveOutcomeUnknown = !known;
}

QString KQ_57K::saveFailedText(bool textsSave)
{
    // Told once: a later failure without a word from the link is a plain one.
    if (std::exchange(_saveOutcomeUnknown, false))
        return tr("Nepodařilo se zjistit, zda zařízení konfiguraci přijalo. Databáze nebyla změněna. "
                  "Po novém připojení zkontrolujte nastavení zařízení.");
    // The user pressed no Save: the box says what the program was saving.
    if (textsSave)
        return tr("Texty SMS v jazyce programu se nepodařilo zapsat do zařízení. Zůstávají označené "
                  "jako změny k uložení.");
    return tr("Chyba ukládání konfigurace!");
}

void KQ_57K::vorxTalkRecieved(const QByteArray& recieved)
{
    if (RemoteConnector* remote = remoteOf(_connector))
        remote->receivePacket(recieved);
}

void KQ_57K::vorxOpenResult(bool opened)
{
    RemoteConnector* remote = remoteOf(_connector);
    if (remote && _source == SourceRemote)
        remote->tunnelOpened(opened);
}

void KQ_57K::vorxBulkFileRecieved(const QByteArray& file)
{
    // The connector may go while the host handles the overlay: it is looked up again after.
    if (!remoteOf(_connector))
        return;
    if (file.isEmpty())
        qDebug() << "Recieved file is empty!";
    emit showLoaderSignal(false, QString());
    // An empty file still goes on: the connector reports the failed transfer.
    if (RemoteConnector* remote = remoteOf(_connector))
        remote->receiveBulkFile(file);
}

void KQ_57K::vorxBulkFileUploaded(bool state)
{
    if (!remoteOf(_connector))
        return;
    emit showLoaderSignal(false, QString());
    if (RemoteConnector* remote = remoteOf(_connector))
        remote->receiveBulkUploadResult(state);
}

} // namespace moduleKQ_57K
