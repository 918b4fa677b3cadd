#pragma once

#include "kq31config.h"

#include <QByteArray>
#include <QObject>

namespace moduleKQ_31 {

// Reader of "*.kq3" configuration files: the 1024-byte configuration image as 2048 hexadecimal
// digits. Never instantiated. Failures are thrown as std::runtime_error whose message is the
// translated text in UTF-8.
class KQConfigImportParser : public QObject
{
    Q_OBJECT
public:
    static constexpr int ImageSize = 1024;

    // Fills config from the file's bytes; config is left as it was when this throws.
    static bool parseFile(QByteArray bytes, KQ31_Config* config);
    static QByteArray decodeHex(const QByteArray& bytes);

private:
    KQConfigImportParser() = default;
};

} // namespace moduleKQ_31
