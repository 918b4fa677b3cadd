/*
 * Builds and reads the byte packets the remote tests exchange, shortens the waits of the link and
 * answers its code prompt. A packet is a two-byte counter with its low byte first, a command byte
 * and a payload; an acknowledgement is such a packet with command 7 and one result byte.
 */
#pragma once

#include "linktiming.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>

namespace remotetest {

inline QByteArray packet(quint16 counter, quint8 command, const QByteArray& payload = QByteArray())
{
    QByteArray out;
    out.append(char(counter & 0xFF)).append(char(counter >> 8)).append(char(command));
    return out + payload;
}

inline QByteArray ack(quint16 counter, quint8 result)
{
    return packet(counter, 7, QByteArray(1, char(result)));
}

// Inverse of the counter bytes in packet(): 02 01 gives 0x0102. The quint8 casts stop a byte of
// 0x80 or more from being sign-extended into the other half. Needs at least two bytes.
inline quint16 counterOf(const QByteArray& packet)
{
    return quint16(quint8(packet.at(0)) | (quint8(packet.at(1)) << 8));
}

// Waits short enough for tests; retries and polls slow enough to keep exchanges readable.
inline void useShortTiming(int resendMs = 400, int pollMs = 300)
{
    moduleKQ_57K::LinkTiming t;
    t.remoteFirstAnswerMs = 1500;
    t.remoteCodeAnswerMs = 1500;
    t.remoteConfigReadMs = 3000;
    t.remoteConfigWriteMs = 3000;
    t.remoteLogReadMs = 3000;
    t.remoteSaveSettleMs = 50;
    t.remoteResendMs = resendMs;
    t.remotePollMs = pollMs;
    moduleKQ_57K::LinkTiming::set(t);
}

// An answer for the code prompt: types the code and presses OK.
inline std::function<void(QWidget*)> typeCode(const QString& code)
{
    return [code](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("pcEdit"));
        auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!edit || !box) {
            // Closing a dialog without the expected fields ends it instead of leaving it waiting
            // for input.
            dialog->close();
            return;
        }
        edit->setText(code);
        box->button(QDialogButtonBox::Ok)->click();
    };
}

} // namespace remotetest
