#include "secretredaction.h"

#include <QRegularExpression>
#include <QStringList>

namespace moduleKQ_57K {

namespace {
const QStringList& secretKeys()
{
    static const QStringList keys = {
        QStringLiteral("config.system.service_pwd"), QStringLiteral("config.system.gprs.password"),
        QStringLiteral("config.system.sim_pin"), QStringLiteral("status.system.reg_key")};
    return keys;
}
} // namespace

bool isSecretKey(const QString& key)
{
    return secretKeys().contains(key.trimmed());
}

QString redactSecrets(const QString& text)
{
    // The value runs to the end of its line; a key that only continues ("sim_pin_x") is no match.
    static const QRegularExpression pattern(QStringLiteral(
        "(config\\.system\\.service_pwd|config\\.system\\.gprs\\.password|config\\.system\\.sim_pin|"
        "status\\.system\\.reg_key)([ \\t]*=[ \\t]*)[^\\r\\n]*"));
    if (!text.contains(QLatin1Char('=')))
        return text;
    QString result = text;
    result.replace(pattern, QStringLiteral("\\1\\2***"));
    return result;
}

} // namespace moduleKQ_57K
