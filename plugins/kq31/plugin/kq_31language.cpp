// The plug-in object's language change: the pages follow the program's language, and a
// connected unit may be switched to it.
#include "configuration.h"
#include "kq_31.h"
#include "widget.h"

#include <QDebug>
#include <QRegularExpression>

namespace moduleKQ_31 {

QString KQ_31::languageFirmwarePath() const
{
    // The unit names part of the file: only letters and digits may steer which file is read.
    const QString version = deviceRecord.firmwareVersion.right(3);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!plain.match(version).hasMatch())
        return QString();
    return firmwareFolder() + QStringLiteral("KQ31_") + language + QLatin1Char('_') + version +
           QStringLiteral(".hfe");
}

void KQ_31::languageChanged()
{
    if (pageFrame && configuration)
        pageFrame->retranslate(configuration->topItem());
    emit requestPing(true);
    if (configuration)
        configuration->retranslate();
    if (showingStored)
        showStoredNotice(true);
    emit changeLanguageSignal();
}

void KQ_31::changeLanguage()
{
    // Only a unit in the session can be switched; without it the pages keep what they show.
    if (!online)
        return;
    QPointer<KQ_31> self(this);
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, tr("Otázka"),
                        tr("Chcete změnit jazyk komunikátoru?") + QLatin1Char('\n') +
                            tr("Nastavení bude změněno do výchozích hodnot v daném jazyce."),
                        QMessageBox::Yes | QMessageBox::No);
    openBoxes.append(box);
    const int answer = box->exec();
    delete box.data();
    if (!self)
        return;
    openBoxes.removeAll(nullptr);
    // The session may have ended while the question was up: its unit is not there to switch.
    if (answer != QMessageBox::Yes || !online)
        return;

    qDebug() << "Changelanguage";
    if (language.toUpper() == QLatin1String("EN")) {
        emit switchLanguage(2);
        loadConfiguration(QByteArray(), false, QString());
        return;
    }
    const QString path = languageFirmwarePath();
    if (path.isEmpty() || !fileExists(path)) {
        runBox(QMessageBox::Critical, tr("Chyba"), tr("Nahrávání firmware selhalo!"));
        return;
    }
    // A failed upload has reported itself and ended the connection.
    if (!uploadFirmware(path) || !self)
        return;
    qDebug() << "Firmaware : " << path << "exists : " << true;
    emit switchLanguage(1);
    loadConfiguration(QByteArray(), false, QString());
}

} // namespace moduleKQ_31
