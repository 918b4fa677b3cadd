#pragma once

#include <QString>

namespace moduleKQ_57K {

// Device texts on their way to the log: the values of the keys that hold a code, a
// password, a PIN or the registration key are masked, in "key = value" and "key=value".
QString redactSecrets(const QString& text);

// True for a key whose value redactSecrets masks.
bool isSecretKey(const QString& key);

} // namespace moduleKQ_57K
