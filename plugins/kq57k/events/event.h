#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

namespace moduleKQ_57K {

// One record of the unit's event log, decoded into the values and texts of one row of the
// events table. Texts are translated while decoding, so a language change needs a new decode.
class Event : public QObject
{
    Q_OBJECT
public:
    enum EventType
    {
        EVENT_NONE = 0,
        EVENT_RELAY_ON_SMS = 1,
        EVENT_RELAY_ON_CALL = 2,
        EVENT_RELAY_ON_CONSOLE = 3,
        EVENT_RELAY_ON_GPRS = 4,
        EVENT_RELAY_OFF_SMS = 5,
        EVENT_RELAY_OFF_CALL = 6,
        EVENT_RELAY_OFF_TIMED = 7,
        EVENT_RELAY_OFF_CONSOLE = 8,
        EVENT_RELAY_OFF_GPRS = 9,
        EVENT_INPUT_ON = 10,
        EVENT_INPUT_OFF = 11,
        EVENT_POWER_ON = 12,
        EVENT_POWER_FAIL = 13,
        EVENT_POWER_RESTORED = 14,
        EVENT_FORCED_GSM_RESET = 15,
        EVENT_FACTORY_RESET = 16,
        EVENT_LINE_ERROR = 17,
        EVENT_LINE_OK = 18,
        EVENT_PROGRAM_SMS = 19,
        EVENT_SUPER_SMS = 20,
        EVENT_NPC_CHANGED = 21,
        EVENT_USER_DELETED = 22,
        EVENT_SMS_LIMIT = 23,
        EVENT_SIM_PIN_FAILED = 24,
        EVENT_BAD_SMS = 25,
        EVENT_CREDIT_CHECK = 26,
        EVENT_DAILY_SERVICE_CALL = 27,
        EVENT_SYSTEM_FAILURE = 28,
        EVENT_RSSI_HISTORY = 29,
        EVENT_CPU_TEMP_HISTORY = 30,
        EVENT_GPRS_CONNECTION_FAILED = 31,
        EVENT_CONFIG_CHANGED = 32,
        EVENT_STATUS_SMS_SENT = 33,
        EVENT_TIME_SHIFT = 34,
        EVENT_CUSTOM_FIRMWARE_UPGRADE = 112
    };
    Q_ENUM(EventType)

    enum ConfigurationChangeSource
    {
        CHANGE_SOURCE_PHONE = 0,
        CHANGE_SOURCE_HOSTNAME = 1,
        CHANGE_SOURCE_SYSTEM = 2,
        CHANGE_SOURCE_VORX = 3
    };
    Q_ENUM(ConfigurationChangeSource)

    // What the events proxy model filters and colours a row by; column 0 of every row keeps one.
    struct Filter
    {
        QDateTime date;
        int type = 0;
        int user = -1;
        int input = -1;
        int output = -1;

        bool operator==(const Filter& other) const;
        bool operator!=(const Filter& other) const { return !(*this == other); }
    };

    // Settings of the plug-in's group naming the maker's servers that change configurations.
    // Empty by default; an empty setting matches no number.
    static const char* const remoteAccessPhoneKey;
    static const char* const autoConfigPhoneKey;
    static const char* const remoteAccessWebKey;

    explicit Event(const QVector<quint8>& data, QObject* parent = nullptr);

    QDateTime date() const { return m_date; }
    quint8 sinceSync() const { return m_sinceSync; }
    QString timeZone() const { return m_timeZone; }
    bool synchronised() const { return m_synchronised; }
    QString syncSource() const { return m_syncSource; }
    QString typeText() const { return m_typeText; }
    QString sources() const { return m_sources; }
    bool delivered() const { return m_delivered; }
    int type() const { return m_type; }
    qint8 output() const { return m_output; }
    qint8 input() const { return m_input; }
    QString details() const { return m_details; }
    Filter filter() const { return m_filter; }

    static QString eventTypeText(int type);
    static QString changeSourceText(int source);
    static QString timeSyncSourceText(int source);

protected:
    QDateTime m_date;
    quint8 m_sinceSync = 0;
    QString m_timeZone;
    bool m_synchronised = false;
    QString m_syncSource;
    QString m_typeText;
    QString m_sources;
    bool m_delivered = false;
    int m_type = 0;
    qint8 m_output = -1;
    qint8 m_input = -1;
    QString m_details;
    Filter m_filter;

private:
    class Reader;

    void decode(const QVector<quint8>& data);
    // False when the type's layout ends the decoding early (no "..." then).
    bool decodeDetails(const Reader& record);
    void decodeHistory(const Reader& record);
    void decodeConfigurationChange(const Reader& record);
    static QString activationsText(quint32 count);
    void setSourceAndDetails(const QString& name, const QString& phone, quint8 user, quint32 count,
                             quint8 credit);
};

// Registers Event::Filter under "moduleKQ_57K::Event::Filter" with its equality comparator
// (without one Qt compares custom values by their memory). The plug-in calls it when it loads;
// every Event calls it too. Safe from any thread.
void registerEventMetaTypes();

} // namespace moduleKQ_57K

Q_DECLARE_METATYPE(moduleKQ_57K::Event::Filter)
