#pragma once

#include "recordinggui.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTest>

namespace hosttest {

// Puts compiled fixture translations (by base name, e.g. "en", "qtbase_zz") into `folder`.
inline bool copyFixtureQm(const QString& folder, const QStringList& names)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString& name : names) {
        const QString file = name + QStringLiteral(".qm");
        if (!QFile::copy(QStringLiteral(CORE_HOST_QM_DIR "/") + file, folder + '/' + file))
            return false;
    }
    return true;
}

using FakeGui = testsupport::RecordingGui;

} // namespace hosttest
