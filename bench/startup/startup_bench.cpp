// Times the program's start, from process start until the start dialog is shown,
// with 0, 2 and 20 plug-in files in its plugins folder; prints medians and the ratio to
// the start of a bare Qt application measured in the same run. Then the start with 2 plug-ins
// whose update check finds nothing new on the update server simulator, against the same start
// with updates off.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QVector>
#include <algorithm>
#include <cstdio>

namespace {
constexpr int runs = 15;
constexpr int probeTimeoutMs = 60000;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// Milliseconds from starting the probe until it reports; negative on failure.
double timeProbe(const QStringList& arguments, const QProcessEnvironment& env, QString* what)
{
    QProcess probe;
    probe.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    probe.start(QStringLiteral(STARTUP_PROBE), arguments);
    QByteArray out;
    while (!out.contains('\n')) {
        if (!probe.waitForReadyRead(probeTimeoutMs))
            return -1;
        out += probe.readAllStandardOutput();
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    probe.waitForFinished(probeTimeoutMs);
    *what = QString::fromLocal8Bit(out.trimmed());
    return ms;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Starts the update server simulator on a folder; fills in its address and CA file.
bool startUpdateServer(QProcess& server, const QString& folder, const QProcessEnvironment& env, QString* url,
                       QString* caFile)
{
    server.setProcessEnvironment(env);
    server.start(QStringLiteral(UPDATE_SERVER), {folder});
    QByteArray out;
    while (!out.contains("trust CA")) {
        if (!server.waitForReadyRead(probeTimeoutMs))
            return false;
        out += server.readAllStandardOutput();
    }
    while (!out.endsWith('\n') && server.waitForReadyRead(probeTimeoutMs))
        out += server.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
        const QString text = QString::fromLocal8Bit(line);
        if (text.contains(QLatin1String("serverUrl=")))
            *url = text.section(QLatin1Char('='), 1).trimmed();
        if (text.startsWith(QLatin1String("trust CA")))
            *caFile = text.mid(8).trimmed();
    }
    return !url->isEmpty() && !caFile->isEmpty();
}

bool prepareTree(const QString& app, int plugins)
{
    QDir().mkpath(app + QStringLiteral("/plugins"));
    QDir().mkpath(app + QStringLiteral("/languages"));
    for (const char* code : {"cs", "en"}) {
        const QString name = QString::fromLatin1(code) + QStringLiteral(".qm");
        if (!QFile::copy(QStringLiteral(STARTUP_LANGUAGE_DIR "/") + name,
                         app + QStringLiteral("/languages/") + name))
            return false;
    }
    for (int i = 0; i < plugins; ++i) {
        const QString file = app + QStringLiteral("/plugins/bench%1_1_0.so").arg(i, 2, 10, QLatin1Char('0'));
        if (!QFile::copy(QStringLiteral(STARTUP_TEST_PLUGIN), file))
            return false;
        QFile behaviour(file + QStringLiteral(".json"));
        if (!behaviour.open(QIODevice::WriteOnly))
            return false;
        behaviour.write(QStringLiteral("{\"deviceType\": \"KQ-BENCH-%1\"}").arg(i).toUtf8());
    }
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return 1;

    // Settings and data of the probes stay in the temporary folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = tmp.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.path());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));

    // The update check: two plug-ins, nothing newer on the server; each case has its own settings.
    const QString updateFolder = tmp.filePath(QStringLiteral("update"));
    if (!writeText(updateFolder + QStringLiteral("/manifest.json"),
                   "{\"sw\": {\"appName\": \"Morvane\", \"version\": \"2.1.0.035\", \"modules\": ["
                   "{\"appName\": \"bench00\", \"version\": \"1.0\"}, {\"appName\": \"bench01\", "
                   "\"version\": \"1.0\"}]}}"))
        return 1;
    QProcess server;
    QString serverUrl;
    QString caFile;
    if (!startUpdateServer(server, updateFolder, env, &serverUrl, &caFile)) {
        std::fprintf(stderr, "update server did not start\n");
        return 1;
    }
    QProcessEnvironment updatesOff = env;
    updatesOff.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/off"));
    QProcessEnvironment updatesOn = env;
    updatesOn.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/on"));
    if (!writeText(home + QStringLiteral("/off/Quorvalen/Morvane/Morvane.ini"),
                   "[General]\nautoUpdate=false\n") ||
        !writeText(home + QStringLiteral("/on/Quorvalen/Morvane/Morvane.ini"),
                   "[General]\nautoUpdate=true\n\n[Update]\nserverUrl=" + serverUrl.toUtf8() + "\n"))
        return 1;

    // The bare application first, then the program with each plug-in count, then the two update
    // cases; runs are interleaved after one warm-up run each, so cache warming favours none of them.
    const QList<int> counts{0, 2, 20};
    QList<QStringList> arguments{{QStringLiteral("--baseline")}};
    QList<QProcessEnvironment> envs{env};
    for (int plugins : counts) {
        const QString appDir = tmp.filePath(QStringLiteral("app%1").arg(plugins));
        if (!prepareTree(appDir, plugins)) {
            std::fprintf(stderr, "cannot prepare %s\n", qPrintable(appDir));
            return 1;
        }
        arguments << QStringList{appDir};
        envs << env;
    }
    const QString app2 = tmp.filePath(QStringLiteral("app2"));
    arguments << QStringList{app2} << QStringList{app2, QStringLiteral("--ca"), caFile};
    envs << updatesOff << updatesOn;

    QVector<QList<double>> times(arguments.size());
    QVector<QString> shown(arguments.size());
    for (int run = -1; run < runs; ++run) {
        for (int k = 0; k < arguments.size(); ++k) {
            const double ms = timeProbe(arguments.at(k), envs.at(k), &shown[k]);
            if (ms < 0) {
                std::fprintf(stderr, "probe %s did not report\n", qPrintable(arguments.at(k).join(' ')));
                return 1;
            }
            if (run >= 0)
                times[k] << ms;
        }
    }
    // Every run of the check case asked the server, and no other case did.
    server.waitForReadyRead(200);
    const int manifestRequests =
        QString::fromLocal8Bit(server.readAllStandardOutput()).count(QStringLiteral("GET /morvane-release/"));
    server.kill();
    server.waitForFinished();

    const double base = median(times.at(0));
    std::printf("start-up, median of %d runs (process start until shown)\n", runs);
    std::printf("  bare Qt application: %8.1f ms\n", base);
    for (int k = 1; k <= counts.size(); ++k) {
        const double m = median(times.at(k));
        std::printf("  %2d plug-in files:    %8.1f ms  (%.2fx bare)  [%s]\n", counts.at(k - 1), m, m / base,
                    qPrintable(shown.at(k)));
    }
    const int off = counts.size() + 1;
    const double offMs = median(times.at(off));
    const double onMs = median(times.at(off + 1));
    std::printf("update check at start, 2 plug-in files, nothing new on the server:\n");
    std::printf("  updates off:          %8.1f ms  [%s]\n", offMs, qPrintable(shown.at(off)));
    std::printf("  check, nothing new:   %8.1f ms  (%.2fx updates off)  [%s]\n", onMs, onMs / offMs,
                qPrintable(shown.at(off + 1)));
    std::printf("  manifest requests:    %d (expected %d)\n", manifestRequests, runs + 1);
    return 0;
}
