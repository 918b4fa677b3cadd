/*
 * Sends text through the subclass's write(), without the terminating null.
 */
#include "ftdiqt.h"

namespace QTFTDI {

FTDIQT::~FTDIQT() = default;

bool FTDIQT::writeText(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return write(bytes.constData(), bytes.size());
}

} // namespace QTFTDI
