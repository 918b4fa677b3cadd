// Building the KQ-57K parameter tree (with its six models) from the embedded
// description, against QJsonDocument parsing the same text. Prints medians and the ratio.

#include "configuration.h"

#include "benchutil.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace {

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The codes' settings are read on every build; keep the user's file out of it.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());

    QFile file(QStringLiteral(":/KQ57K.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no embedded description\n");
        return 1;
    }
    const QByteArray text = file.readAll();
    const int runs = 31;

    bool ok = false;
    const double build = bench::medianMs(runs, [&] { moduleKQ_57K::Configuration configuration(&ok); });
    if (!ok) {
        std::fprintf(stderr, "the description did not build\n");
        return 1;
    }
    const double parse = bench::medianMs(runs, [&] {
        const QJsonDocument document = QJsonDocument::fromJson(text);
        if (document.isNull())
            std::abort();
    });

    std::printf("description: %d bytes, median of %d runs\n", int(text.size()), runs);
    std::printf("QJsonDocument::fromJson         %8.3f ms\n", parse);
    std::printf("Configuration (tree and models) %8.3f ms   ratio %.1f\n", build, build / parse);
    return 0;
}
