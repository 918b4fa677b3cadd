#pragma once

#include <QString>
#include <QVariant>

namespace moduleKQ_31 {

// A setting of the KQ-31 link: group KQ-31 of the program's own settings file, where the
// plug-in keeps its group.
QVariant linkSetting(const QString& key, const QVariant& defaultValue = QVariant());

} // namespace moduleKQ_31
