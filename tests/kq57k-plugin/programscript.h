#pragma once

#include "core.h"
#include "modalanswerer.h"
#include "startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

// Helpers shared by the suites that run the whole program with the built KQ-57K plug-in.
namespace programscript {

// Runs steps from the event loop, each once its condition holds.
class Script : public QObject
{
public:
    struct Step
    {
        QString name;
        std::function<bool()> ready;
        std::function<void()> run;
    };
    QList<Step> steps;
    int done = 0;

    Script()
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (running || done >= steps.size() || !steps.at(done).ready())
                return;
            running = true;
            steps.at(done).run();
            ++done;
            running = false;
        });
        timer.start();
    }
    QString pending() const { return done < steps.size() ? steps.at(done).name : QStringLiteral("none"); }

private:
    QTimer timer;
    bool running = false;
};

// Accepts every message box (keeping its text) and leaves the unsaved-changes question without
// saving, for as long as it lives; re-arms itself after each dialog.
inline void keepAnswering(testsupport::ModalAnswerer& answerer, QStringList& boxes)
{
    answerer.answer([&answerer, &boxes](QDialog* dialog) {
        keepAnswering(answerer, boxes);
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            boxes << box->text();
            box->accept();
            return QString();
        }
        if (auto* ignore = dialog->findChild<QAbstractButton*>(QStringLiteral("ignoreButton"))) {
            ignore->click();
            return QString();
        }
        return QStringLiteral("unexpected dialog");
    });
}

inline std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvalen/Morvane"), QStringLiteral("Morvane"));
}

// Hands the timings to the loaded library's root object.
inline bool setTimings(QObject* root, const QVariantMap& timings)
{
    bool ok = false;
    return root &&
           QMetaObject::invokeMethod(root, "setTimings", Q_RETURN_ARG(bool, ok),
                                     Q_ARG(QVariantMap, timings)) &&
           ok;
}

// Runs the program until the script has run or the guard ends it; -100 when the guard ended it.
inline int runScript(const Script& script, const core::Core::GuiFactory& factory, int guardMs)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [&] {
        qWarning() << "script stuck at" << script.pending();
        QCoreApplication::quit();
    });
    guard.start(guardMs);
    const int code = core::runApplication(*qApp, QString(), factory);
    return guard.isActive() ? code : -100;
}

} // namespace programscript
