#include "eventsample.h"

#include <QtEndian>

namespace kq57ksim {

namespace {

QByteArray text(const QByteArray& bytes)
{
    return char(bytes.size()) + bytes;
}

QByteArray number(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The details of the n-th record, by its type, cycling through all four groups.
QByteArray details(int n, quint8* type)
{
    static const QByteArray phones[] = {"+420603111222", "+420777123456"};
    static const QByteArray names[] = {"Správce", "Host"};
    const int user = n % 2;
    switch (n % 14) {
    case 0: // output switched on by SMS: output, user, count, phone, name
        *type = 1;
        return char(0) + QByteArray(1, char(user)) + number(quint32(n)) + text(phones[user]) +
               text(names[user]);
    case 1: // input activated: input, count, input name
        *type = 10;
        return char(n % 4) + number(quint32(n + 3)) + text(QByteArray(1, char('A' + n % 4)) + "1");
    case 2: // output switched off by the program: output, computer name
        *type = 8;
        return char(0) + text("Morvane");
    case 3: // power failure
        *type = 13;
        return QByteArray();
    case 4: // power restored
        *type = 14;
        return QByteArray();
    case 5: // input deactivated: input, input name
        *type = 11;
        return char(n % 4) + text(QByteArray(1, char('A' + n % 4)) + "0");
    case 6: // credit check: valid, credit, three unused bytes, USSD command and reply
        *type = 26;
        return char(1) + QByteArray(1, char(120 + n % 50)) + QByteArray(3, '\0') + text("*101#") +
               text("Kredit 120 Kc");
    case 7: // timed switch-off of output Y
        *type = 7;
        return QByteArray(1, char(1));
    case 8: // GSM network lost
        *type = 17;
        return QByteArray();
    case 9: // GSM network back
        *type = 18;
        return QByteArray();
    case 10: // configuration changed from a phone
        *type = 32;
        return char(0) + text(phones[user]);
    case 11: // signal history: sample pairs in per cent
        *type = 29;
        return QByteArray::fromHex("28302c32343a");
    case 12: // status SMS sent: phone, text
        *type = 33;
        return text(phones[user]) + text("STAV OK");
    default: // output switched on by the program: output, count, computer name
        *type = 3;
        return char(1) + number(quint32(n)) + text("Morvane");
    }
}

} // namespace

QList<QByteArray> sampleEvents(int count, const QDateTime& newest)
{
    constexpr qint64 spacingSeconds = 37 * 60;
    const qint64 last = newest.toSecsSinceEpoch();
    const int zone = newest.offsetFromUtc() / (15 * 60);
    QList<QByteArray> records;
    for (int n = 0; n < count; ++n) {
        quint8 type = 0;
        const QByteArray rest = details(n, &type);
        QByteArray record(7, '\0');
        record[0] = char(0xA0 | (n % 5)); // synchronised from the network, minutes since
        qToLittleEndian(quint32(last - (count - 1 - n) * spacingSeconds), record.data() + 1);
        record[5] = char(zone);
        record[6] = char(type | (n % 3 ? 0x80 : 0)); // most of them delivered
        records << (record + rest).left(60);
    }
    return records;
}

} // namespace kq57ksim
