// The GUI-thread accessors and the text functions of the link.
#include "datalocker.h"
#include "item.h"
#include "localconnector.h"

#include <QLocale>
#include <QRegularExpression>

namespace moduleKQ_31 {

// Gives access to the link's records and turns raw values into text for the pages. The accessors
// hold dataLock just long enough to copy or set a value, so a caller works on its own copy while
// the link goes on reading. The text functions use only their arguments and, for dates, the
// locale.
KQ31_Config LocalConnector::config()
{
    DataLocker lock(dataLock);
    return configData;
}

// The time from the last stored status; it does not advance between two reads.
QDateTime LocalConnector::deviceTime()
{
    DataLocker lock(dataLock);
    return statusData.deviceTime;
}

// Only marks the request in the configuration record; nothing is sent from here.
void LocalConnector::setCounterResetRequest(bool on)
{
    DataLocker lock(dataLock);
    configData.counterResetRequest = on;
}

// With false only the mark is cleared and the items stay untouched, which is why
// LocalConnector::fillPages may pass a null item.
void LocalConnector::setHistoryResetRequest(bool on, Framework::Item* counterTop)
{
    {
        DataLocker lock(dataLock);
        configData.historyResetRequest = on;
    }
    // Items are never written with the lock held.
    if (on)
        clearCounterHistory(counterTop);
}

bool LocalConnector::isPasswordRequiredToStart()
{
    DataLocker lock(dataLock);
    return configData.passwordToStart;
}

// Compares with the password in the stored configuration, exactly and with regard to case, without
// asking the unit.
bool LocalConnector::checkPassword(const QString& code)
{
    DataLocker lock(dataLock);
    return code == configData.password;
}

int LocalConnector::upperTemperatureLimit()
{
    DataLocker lock(dataLock);
    return configData.upperTempLimit;
}

int LocalConnector::lowerTemperatureLimit()
{
    DataLocker lock(dataLock);
    return configData.lowerTempLimit;
}

void LocalConnector::clearCounterHistory(Framework::Item* counterTop)
{
    if (!counterTop)
        return;
    // Child 2 holds the history. Its first ten cells are blanked on the page only, and missing
    // ones are skipped.
    Framework::Item* history = counterTop->children().value(2);
    if (!history)
        return;
    for (int i = 0; i < 10; ++i) {
        if (Framework::Item* cell = history->children().value(i))
            cell->setValue(QString());
    }
}

namespace {
// A lone "d" or "M" becomes "dd" or "MM".
QString widened(QString format)
{
    // Only a single letter is doubled, so "d.M." becomes "dd.MM." while "dd.MM." stays as it is.
    if (format.count(QLatin1Char('d')) == 1)
        format.replace(QLatin1Char('d'), QLatin1String("dd"));
    if (format.count(QLatin1Char('M')) == 1)
        format.replace(QLatin1Char('M'), QLatin1String("MM"));
    return format;
}
} // namespace

QString LocalConnector::dateTimeDisplayFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Drops the year letters but not the separators: "d.M.yy" becomes "d.M.", then "dd.MM.
    // HH:mm:ss".
    format.remove(QLatin1Char('y'));
    return widened(format) + QLatin1String(" HH:mm:ss");
}

QString LocalConnector::dateDisplayFormat(const QLocale& locale)
{
    return widened(locale.dateFormat(QLocale::ShortFormat));
}

// The top bit is the sign, the next seven bits the whole degrees, and the low byte the digits
// after the point. 0x9505 has the sign set, 0x15 = 21 and 5, which gives "-21.5". The mark for no
// temperature is tested first, or it would be printed as a number.
QString LocalConnector::temperatureText(quint16 raw)
{
    if (raw == KQ31StatusData::NoTemperature)
        return tr("-");
    QString text;
    if (raw & 0x8000)
        text += tr("-");
    return text + QString::number((raw >> 8) & 0x7F) + tr(".") + QString::number(raw & 0xFF);
}

// States outside 1 to 4 give an empty text.
QString LocalConnector::thermostatStateText(int state)
{
    switch (state) {
    case 1:
        return tr("Termostat topí na úspornou teplotu");
    case 2:
        return tr("Termostat topí na komfortní teplotu");
    case 3:
        return tr("Teplotní čidlo není připojeno");
    case 4:
        return tr("Termostat není aktivován");
    default:
        return QString();
    }
}

// Only the two heating states have a set temperature: 1 the economy one, 2 the comfort one. Any
// other state shows a dash.
QString LocalConnector::nominalTemperature(int state, const KQ31_Config& config)
{
    if (state == 1)
        return QString::number(config.economyTemp);
    if (state == 2)
        return QString::number(config.comfortTemp);
    return tr("-");
}

QString LocalConnector::currentTemperatureText(quint16 raw)
{
    return tr("Teplota: ") + temperatureText(raw) + QStringLiteral(" [°C]");
}

QString LocalConnector::nominalTemperatureText(int state, const KQ31_Config& config)
{
    return tr("Nastavená teplota: ") + nominalTemperature(state, config) + QStringLiteral(" [°C]");
}

// Three decimals are always shown: 12.5 with the unit "kWh" gives "12.500 [kWh]".
QString LocalConnector::counterValueText(double value, const QString& unit)
{
    return QString::number(value, 'f', 3) + tr(" [") + unit + tr("]");
}

QString LocalConnector::counterFunctionName(bool active)
{
    return active ? tr("Měřič spotřeby") : tr("Žádná");
}

QString LocalConnector::thermometerFunctionName(bool active)
{
    return active ? tr("Teploměr") : tr("Žádná");
}

QString LocalConnector::thermostatFunctionName(bool active)
{
    return active ? tr("Termostat") : tr("Žádná");
}

// Decomposition has to come first: it splits "č" into "c" and a separate accent, and only the
// accent is then removed. "Měřič" becomes "Meric"; a character with no ASCII part disappears
// altogether.
QString LocalConnector::cleanDeviceName(const QString& name)
{
    static const QRegularExpression outsideAscii(QStringLiteral("[^ -~]"));
    return name.normalized(QString::NormalizationForm_KD).remove(outsideAscii);
}

} // namespace moduleKQ_31
