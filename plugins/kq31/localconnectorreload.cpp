/*
 * Switches the periodic ping on and off and rereads the unit's status, system information and
 * configuration into the shared records. The status is asked first, and without it the reload
 * stops the timer, emits communicationError and leaves the records alone. Otherwise the records
 * are replaced under dataLock and the signals follow after its release.
 */
#include "kq31command.h"
#include "localconnector.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimer>

namespace moduleKQ_31 {

void LocalConnector::startPingTimer(bool act)
{
    if (!act) {
        if (pingTimer && pingTimer->isActive())
            pingTimer->stop();
        return;
    }
    ping(true);
    if (pingTimer)
        pingTimer->start();
}

bool LocalConnector::reloadConstantData()
{
    qDebug() << "reloadConstantData";
    port.checkHandle();
    const QByteArray status = getAnswer(QStringLiteral("$RD_STATUS$"));
    if (status.isEmpty()) {
        if (pingTimer)
            pingTimer->stop();
        qDebug() << "reloadConstantData - emit communicationError() ";
        emit communicationError();
        return false;
    }
    const QByteArray info = getAnswer(QStringLiteral("$RD_SYSINFO$"));
    const QByteArray config = getAnswer(QStringLiteral("$RD_CONFIG$"));
    KQ31Status built;
    QString firmware;
    {
        // Taken after the three exchanges, so nobody waits for the lock while the unit answers.
        QMutexLocker locker(&dataLock);
        statusData = KQ31Command::parseStatus(status);
        // A failed read keeps the records the unit gave before.
        if (!info.isEmpty())
            sysInfo = KQ31Command::parseSysInfo(info);
        if (!config.isEmpty()) {
            configImage = config;
            configData = KQ31Command::parseConfig(config);
        }
        built = KQ31Status(statusData, sysInfo, configData);
        firmware = sysInfo.firmwareId;
    }
    emit deviceStatusChanged(built);
    emit firmwareChanged(firmware);
    // The signals go out even when one of these two reads failed; only the result tells.
    return !info.isEmpty() && !config.isEmpty();
}

} // namespace moduleKQ_31
