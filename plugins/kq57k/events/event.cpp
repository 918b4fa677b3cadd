/*
 * Turns one raw log record into the values and translated texts of a table row. The constructor
 * calls decode(), which reads the seven-byte head and then has decodeDetails() read the rest by
 * event type; history and configuration records go on to functions of their own. Bytes are fetched
 * through Reader, so a short record gives zeros and empty texts. The results stay in the object's
 * members, and the values used for filtering are also kept in m_filter.
 */
#include "event.h"

#include <QDebug>
#include <QList>
#include <QMetaEnum>
#include <QSettings>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace moduleKQ_57K {

namespace {

// Passed as the count by switch-off records, which carry none; setSourceAndDetails() then writes
// no activation text. A count in a record that reaches this value is left out too.
constexpr quint32 NoCount = 2147483647;
constexpr quint8 NoCredit = 255;
// Records of 59 bytes or more get "..." after their details; one of 58 does not.
constexpr int RecordSizeWithMore = 59;
// The origin datum the remote link sends with its configuration writes and commands.
constexpr quint8 RemoteOrigin = 0x10;

const QString Separator = QStringLiteral(", ");
const QString Colon = QStringLiteral(": ");
// Codes and passwords never reach a row, an export or a log.
const QString Mask = QStringLiteral("****");

// Long version texts carry a build letter before their last character.
QString versionText(QString version)
{
    if (version.size() >= 8)
        version.insert(version.size() - 1, QLatin1Char('b'));
    return version;
}

} // namespace

const char* const Event::remoteAccessPhoneKey = "KQ-57K/remoteAccessPhone";
const char* const Event::autoConfigPhoneKey = "KQ-57K/autoConfigPhone";
const char* const Event::remoteAccessWebKey = "KQ-57K/remoteAccessWeb";

// Reads the record so that nothing beyond its end is touched: missing bytes read as zero
// (the remote link strips trailing zeros) and texts end at the end of the record.
class Event::Reader
{
public:
    // Keeps a reference, not a copy: the vector must outlive the reader, as it does in decode(),
    // where the reader is a local.
    explicit Reader(const QVector<quint8>& data) : bytes(data), n(data.size()) {}

    int size() const { return n; }
    quint8 byte(int offset) const { return offset >= 0 && offset < n ? bytes.at(offset) : 0; }
    int signedByte(int offset) const { return static_cast<qint8>(byte(offset)); }
    quint32 number(int offset) const
    {
        // Least significant byte first: 0x10 0x27 0x00 0x00 gives 0x2710, which is 10000. Each
        // byte is widened to quint32 before the shift, so a high byte cannot overflow a signed
        // int.
        return quint32(byte(offset)) | quint32(byte(offset + 1)) << 8 | quint32(byte(offset + 2)) << 16 |
               quint32(byte(offset + 3)) << 24;
    }
    // Length byte at offset, then UTF-8 up to the first zero byte; next: the offset after it.
    QString text(int offset, int* next = nullptr) const { return string(offset, next, true); }
    // The same, all of its bytes.
    QString name(int offset, int* next = nullptr) const { return string(offset, next, false); }

private:
    // With 20 bytes in the record, offset 13 and a length byte of 10, the text is taken from bytes
    // 14 to 19, while next becomes 24. So next may lie past the end; a read from there finds
    // length zero and gives an empty text, which lets callers chain reads.
    QString string(int offset, int* next, bool toZero) const
    {
        const int length = byte(offset);
        if (next)
            *next = offset + 1 + length;
        const int start = offset + 1;
        int end = std::min(start + length, n);
        if (start >= end)
            return QString();
        const char* data = reinterpret_cast<const char*>(bytes.constData());
        if (toZero) {
            // The search covers just the bytes of this field, so a zero further on cannot shorten
            // it, and a field without a zero is taken whole.
            const void* zero = std::memchr(data + start, 0, size_t(end - start));
            if (zero)
                end = int(static_cast<const char*>(zero) - data);
        }
        return QString::fromUtf8(data + start, end - start);
    }

    const QVector<quint8>& bytes;
    const int n;
};

bool Event::Filter::operator==(const Filter& other) const
{
    return date == other.date && type == other.type && user == other.user && input == other.input &&
           output == other.output;
}

void registerEventMetaTypes()
{
    // Qt refuses a second comparator for the same type with a warning, so the registration has to
    // run once only.
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<Event::Filter>("moduleKQ_57K::Event::Filter");
        QMetaType::registerEqualsComparator<Event::Filter>();
    });
}

Event::Event(const QVector<quint8>& data, QObject* parent) : QObject(parent)
{
    registerEventMetaTypes();
    decode(data);
}

// Gives the translated text, else the enumeration's key without its prefix, else the number
// itself. Type 40 has no enumerator and gives "neznámá událost 40" while untranslated.
QString Event::eventTypeText(int type)
{
    switch (type) {
    case EVENT_NONE:
        return tr("žádná událost");
    case EVENT_RELAY_ON_SMS:
        return tr("zapnutí výstupu SMS");
    case EVENT_RELAY_ON_CALL:
        return tr("zapnutí výstupu prozvoněním");
    case EVENT_RELAY_ON_CONSOLE:
        return tr("zapnutí výstupu Morvaneem");
    case EVENT_RELAY_ON_GPRS:
        return tr("vzdálené zapnutí výstupu");
    case EVENT_RELAY_OFF_SMS:
        return tr("vypnutí výstupu SMS");
    case EVENT_RELAY_OFF_CALL:
        return tr("vypnutí výstupu prozvoněním");
    case EVENT_RELAY_OFF_TIMED:
        return tr("časované vypnutí výstupu");
    case EVENT_RELAY_OFF_CONSOLE:
        return tr("vypnutí výstupu Morvaneem");
    case EVENT_RELAY_OFF_GPRS:
        return tr("vzdálené vypnutí výstupu");
    case EVENT_INPUT_ON:
        return tr("aktivace vstupu");
    case EVENT_INPUT_OFF:
        return tr("deaktivace vstupu");
    case EVENT_POWER_ON:
        return tr("spuštění");
    case EVENT_POWER_FAIL:
        return tr("chyba napájení");
    case EVENT_POWER_RESTORED:
        return tr("obnova napájení");
    case EVENT_FORCED_GSM_RESET:
        return tr("reset GSM");
    case EVENT_FACTORY_RESET:
        return tr("reset do výrobního nastavení");
    case EVENT_LINE_ERROR:
        return tr("výpadek GSM sítě");
    case EVENT_LINE_OK:
        return tr("GSM spojení obnoveno");
    case EVENT_PROGRAM_SMS:
        return tr("programovací SMS");
    case EVENT_SUPER_SMS:
        return tr("superSMS");
    case EVENT_NPC_CHANGED:
        return tr("změna programovacího kódu");
    case EVENT_USER_DELETED:
        return tr("uživatel smazán");
    case EVENT_SMS_LIMIT:
        return tr("dosažení limitu SMS");
    case EVENT_SIM_PIN_FAILED:
        return tr("chybný pin");
    case EVENT_BAD_SMS:
        return tr("chybná SMS");
    case EVENT_CREDIT_CHECK:
        return tr("kontrola kreditu");
    case EVENT_DAILY_SERVICE_CALL:
        return tr("denní volání na servisní čísla");
    case EVENT_SYSTEM_FAILURE:
        return tr("chyba systému");
    case EVENT_RSSI_HISTORY:
        return tr("historie GSM signálu");
    case EVENT_CPU_TEMP_HISTORY:
        return tr("historie teplot CPU");
    case EVENT_GPRS_CONNECTION_FAILED:
        return tr("chyba GPRS spojení");
    case EVENT_CONFIG_CHANGED:
        return tr("změna nastavení");
    case EVENT_STATUS_SMS_SENT:
        return tr("status SMS odeslána");
    case EVENT_TIME_SHIFT:
        return tr("změna času");
    case EVENT_CUSTOM_FIRMWARE_UPGRADE:
        return tr("aktualizace firmware");
    default:
        break;
    }
    // A type the enumeration gains before it gets a text of its own shows its key.
    if (const char* key = QMetaEnum::fromType<EventType>().valueToKey(type))
        return QString::fromLatin1(key).remove(QStringLiteral("EVENT_"));
    return tr("neznámá událost") + QLatin1Char(' ') + QString::number(type);
}

QString Event::activationsText(quint32 count)
{
    return tr("počet aktivací") + Colon + QString::number(count);
}

QString Event::changeSourceText(int source)
{
    switch (source) {
    case CHANGE_SOURCE_PHONE:
        return tr("telefon");
    case CHANGE_SOURCE_HOSTNAME:
        return QStringLiteral("Morvane");
    case CHANGE_SOURCE_SYSTEM:
        return tr("systém");
    case CHANGE_SOURCE_VORX:
        return tr("vzdálený přístup");
    default:
        return QString();
    }
}

QString Event::timeSyncSourceText(int source)
{
    switch (source) {
    case 0:
        return tr("žádný");
    case 1:
        return tr("GSM");
    case 2:
        return tr("server");
    case 3:
        return tr("NTP");
    default:
        return QString();
    }
}

// Reads the head: byte 0 is the clock state, 1 to 4 the time, 5 the zone, 6 the type with the
// delivered flag. A shorter record leaves every member at its default.
void Event::decode(const QVector<quint8>& data)
{
    if (data.size() < 7) {
        QList<int> numbers;
        for (quint8 b : data)
            numbers << b;
        qDebug() << "Event data too short!" << numbers;
        return;
    }
    const Reader record(data);

    // The seconds are widened to 64 bits before the multiplication; in 32 bits the product would
    // wrap from 4294968 seconds on, still in early 1970.
    m_date = QDateTime::fromMSecsSinceEpoch(qint64(record.number(1)) * 1000);
    m_filter.date = m_date;

    // Signed quarter hours: 8 gives "+2", 22 gives "+5.5", 0xEC is -20 and gives "-5", and 0 gives
    // "0" without a sign.
    const double zone = record.signedByte(5) * 0.25;
    m_timeZone = (zone > 0 ? QStringLiteral("+") : QString()) + QString::number(zone, 'g', 6);

    // 0xC5 is 1100 0101 in binary: the top bit says synchronised, the next two give source 2,
    // "server", and the low five give 5 for m_sinceSync, whose range is thus 0 to 31.
    const quint8 sync = record.byte(0);
    m_synchronised = sync & 0x80;
    m_syncSource = timeSyncSourceText((sync >> 5) & 0x03);
    m_sinceSync = sync & 0x1F;

    // 0x8A means delivered and type 10, EVENT_INPUT_ON. Seven bits are left for the type, so it
    // lies in 0 to 127.
    const quint8 kind = record.byte(6);
    m_delivered = kind & 0x80;
    m_type = kind & 0x7F;
    m_filter.type = m_type;
    m_typeText = eventTypeText(m_type);

    // decodeDetails() stands first because it must run for records of any length; the size only
    // decides on the dots.
    if (decodeDetails(record) && record.size() >= RecordSizeWithMore)
        m_details += QStringLiteral("...");

    // Copied after decodeDetails(), which sets them; what the type does not have stays -1. The
    // user number is put into m_filter by the branches themselves.
    m_filter.input = m_input;
    m_filter.output = m_output;
}

// Reads what follows the head, with a layout for each type. The relay branches take the output,
// and the user where there is one, before they check the length, so a short record can still be
// filtered by them. A type without a branch, such as EVENT_POWER_ON, has no details and counts as
// complete.
bool Event::decodeDetails(const Reader& record)
{
    const int n = record.size();
    int next = 0;

    switch (m_type) {
    case EVENT_RELAY_ON_SMS: {
        m_output = record.signedByte(7);
        m_filter.user = record.byte(8);
        if (n <= 13)
            return false;
        // The phone number follows the four count bytes at 9 to 12, and the name follows the
        // number. With a number of 9 bytes next is 23, the place of the name's length byte.
        const QString phone = record.text(13, &next);
        const QString name = next < n ? record.name(next) : QString();
        setSourceAndDetails(name, phone, record.byte(8), record.number(9), NoCredit);
        break;
    }
    case EVENT_RELAY_ON_CALL: {
        m_output = record.signedByte(7);
        m_filter.user = record.byte(8);
        if (n <= 14)
            return false;
        // The credit byte at 9 moves the count to 10 and the phone number to 14, one later than in
        // the SMS layout.
        const QString phone = record.text(14, &next);
        const QString name = next < n ? record.name(next) : QString();
        setSourceAndDetails(name, phone, record.byte(8), record.number(10), record.byte(9));
        break;
    }
    case EVENT_RELAY_ON_CONSOLE:
        m_output = record.signedByte(7);
        if (n <= 12)
            return false;
        m_sources = record.text(12);
        m_details = activationsText(record.number(8));
        break;
    case EVENT_RELAY_ON_GPRS:
        m_output = record.signedByte(7);
        if (n <= 12)
            return false;
        m_details = activationsText(record.number(8));
        break;
    case EVENT_RELAY_OFF_SMS: {
        m_output = record.signedByte(7);
        m_filter.user = record.byte(8);
        const QString phone = record.text(9, &next);
        if (next >= n)
            return false;
        setSourceAndDetails(record.name(next), phone, record.byte(8), NoCount, NoCredit);
        break;
    }
    case EVENT_RELAY_OFF_CALL: {
        m_output = record.signedByte(7);
        m_filter.user = record.byte(8);
        const QString phone = record.text(10, &next);
        const QString name = next < n ? record.name(next) : QString();
        setSourceAndDetails(name, phone, record.byte(8), NoCount, record.byte(9));
        break;
    }
    case EVENT_RELAY_OFF_TIMED:
    case EVENT_RELAY_OFF_GPRS:
        m_output = record.signedByte(7);
        break;
    case EVENT_RELAY_OFF_CONSOLE:
        m_output = record.signedByte(7);
        if (n <= 8)
            return false;
        m_sources = record.text(8);
        break;
    case EVENT_INPUT_ON:
        if (n <= 7)
            return false;
        m_input = record.signedByte(7);
        if (n <= 12)
            return false;
        m_details = record.name(12) + Separator + activationsText(record.number(8));
        break;
    case EVENT_INPUT_OFF:
        if (n <= 7)
            return false;
        m_input = record.signedByte(7);
        if (n <= 8)
            return false;
        m_details = record.name(8);
        break;
    case EVENT_PROGRAM_SMS:
    case EVENT_SMS_LIMIT: {
        const QString phone = record.text(7, &next);
        m_details = phone + Separator + record.text(next);
        break;
    }
    case EVENT_NPC_CHANGED:
        m_details = tr("původní") + Colon + Mask + Separator + tr("nový") + Colon + Mask;
        break;
    case EVENT_SIM_PIN_FAILED:
        m_details = record.text(7);
        break;
    case EVENT_BAD_SMS:
        m_sources = record.text(7, &next);
        m_details = record.text(next);
        break;
    case EVENT_CREDIT_CHECK: {
        const bool valid = record.byte(7) != 0;
        const QString command = n > 12 ? record.text(12) : QString();
        // Worked out apart from the read above, which is skipped in a short record. The command's
        // length byte is at 12, so a length of 5 puts the reply's length byte at 18.
        next = 13 + record.byte(12);
        const QString reply = next < n ? record.text(next) : QString();
        if (valid)
            m_details = tr("kredit") + Colon + QString::number(record.byte(8)) + Separator;
        m_details += tr("ussd") + Colon + command + Separator + tr("ussd odpověď") + Colon + reply;
        break;
    }
    case EVENT_DAILY_SERVICE_CALL: {
        m_details = n > 7 ? record.text(7) : QString();
        next = 8 + record.byte(7);
        const QString second = next < n ? record.text(next) : QString();
        if (!second.isEmpty()) {
            if (!m_details.isEmpty())
                m_details += Separator;
            m_details += second;
        }
        break;
    }
    case EVENT_SYSTEM_FAILURE: {
        const QString first = record.text(8, &next);
        m_details = first + Colon + QString::number(record.byte(7)) + Colon + record.text(next);
        break;
    }
    case EVENT_RSSI_HISTORY:
    case EVENT_CPU_TEMP_HISTORY:
        decodeHistory(record);
        break;
    case EVENT_GPRS_CONNECTION_FAILED: {
        const QString apn = record.text(7, &next);
        const QString user = record.text(next);
        m_details = tr("APN") + Colon + apn + Separator + tr("uživatelské jméno") + Colon + user + Separator +
                    tr("heslo") + Colon + Mask;
        break;
    }
    case EVENT_CONFIG_CHANGED:
        if (n > 7)
            decodeConfigurationChange(record);
        break;
    case EVENT_STATUS_SMS_SENT:
        m_sources = record.text(7, &next);
        m_details = tr("sms") + Colon + record.text(next);
        break;
    case EVENT_CUSTOM_FIRMWARE_UPGRADE:
        if (n > 7)
            m_details = tr("nový") + Colon + versionText(record.text(7));
        next = 8 + record.byte(7);
        if (next < n)
            m_details += Separator + tr("starý") + Colon + versionText(record.text(next));
        break;
    default:
        break;
    }
    return true;
}

// Goes through pairs of signed bytes from offset 7 on and reports the lowest value, the highest
// and the average. The first value of a pair decides whether it counts: 0 to 100 for the signal,
// anything but -128 for temperatures.
void Event::decodeHistory(const Reader& record)
{
    const bool rssi = m_type == EVENT_RSSI_HISTORY;
    int minimum = 127;
    int maximum = -127;
    int sum = 0;
    int counted = 0;
    for (int offset = 7; offset < record.size(); offset += 2) {
        const int first = record.signedByte(offset);
        const bool counts = rssi ? first >= 0 && first <= 100 : first != -128;
        if (!counts)
            continue;
        const int second = record.signedByte(offset + 1);
        minimum = std::min({minimum, first, second});
        maximum = std::max({maximum, first, second});
        // Adds the mean of the pair and drops the fraction each time: the pairs 50, 61 and 70, 71
        // give 55 and then 125, and the average shown is 125 / 2 = 62.
        sum = static_cast<int>(sum + (first + second) * 0.5);
        ++counted;
    }
    const QString unit = rssi ? QStringLiteral("%") : QStringLiteral("°C");
    // With no pair counted there is no figure to show (and no average to divide out).
    auto figure = [&](int value) { return counted ? QString::number(value) + unit : QStringLiteral("-"); };
    m_details = tr("minimum") + Colon + figure(minimum) + Separator + tr("maximum") + Colon +
                figure(maximum) + Separator + tr("průměr") + Colon + figure(counted ? sum / counted : 0);
}

// Names who made the change. The label of the source number is set first and stays if nothing more
// can be read; a number known from the settings replaces it, any other text is added to it.
void Event::decodeConfigurationChange(const Reader& record)
{
    const int n = record.size();
    const int source = record.byte(7);
    m_sources = changeSourceText(source);
    if (source == CHANGE_SOURCE_PHONE || source == CHANGE_SOURCE_HOSTNAME) {
        // The text must be complete: its last byte, at 8 plus its length, has to lie inside the
        // record. A length of 9 needs at least 18 bytes; with fewer the bare label stays.
        if (n < 9 || 8 + record.byte(8) >= n)
            return;
        const QString text = record.text(8);
        const QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                                 QStringLiteral("Quorvalen/Morvane"), QStringLiteral("Morvane"));
        const QString remoteAccessPhone = settings.value(QLatin1String(remoteAccessPhoneKey)).toString();
        const QString autoConfigPhone = settings.value(QLatin1String(autoConfigPhoneKey)).toString();
        if (!remoteAccessPhone.isEmpty() && text == remoteAccessPhone)
            m_sources = settings.value(QLatin1String(remoteAccessWebKey)).toString();
        else if (!autoConfigPhone.isEmpty() && text == autoConfigPhone)
            m_sources = tr("automatická konfigurace");
        else
            m_sources += Colon + text;
    } else if (source == CHANGE_SOURCE_VORX && n == 9 && record.byte(8) == RemoteOrigin) {
        m_sources += QStringLiteral(": Morvane");
    }
}

// Builds the texts shared by the SMS and call records. User 4 with a name gives "name (5), phone",
// since users count from 0 in the record and from 1 on the screen. A user above 100 gets no number
// in brackets, and without a name the phone number stands alone.
void Event::setSourceAndDetails(const QString& name, const QString& phone, quint8 user, quint32 count,
                                quint8 credit)
{
    if (!name.isEmpty()) {
        m_sources = name;
        if (user <= 100)
            m_sources += QStringLiteral(" (") + QString::number(user + 1) + QLatin1Char(')');
        m_sources += Separator + phone;
    } else {
        m_sources = phone;
    }
    if (count < NoCount)
        m_details += activationsText(count);
    if (credit != NoCredit) {
        if (!m_details.isEmpty())
            m_details += Separator;
        m_details += tr("kredit") + Colon + QString::number(credit);
    }
}

} // namespace moduleKQ_57K
