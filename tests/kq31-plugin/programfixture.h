#pragma once

#include "configuration.h"
#include "core.h"
#include "device.h"
#include "gui.h"
#include "initialdialog.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "startup.h"
#include "testplugins.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

// A program folder with the built KQ-31 plug-in, its settings, and the program's controller and
// hub, started as the program starts; the suites add their own ways of driving it.
struct ProgramBase
{
    ProgramBase() : settings(tmp.filePath(QStringLiteral("user.ini")), QSettings::IniFormat)
    {
        installed = !testsupport::installKq31Plugin(tmp.filePath(QStringLiteral("plugins"))).isEmpty();
        core::setApplicationFolderOverride(tmp.path());
        core::rootPath = tmp.path() + QLatin1Char('/');
        controller = std::make_unique<core::Core>(qApp, &settings, &appTranslator, &qtTranslator,
                                                  QStringLiteral("cs"), false, &commandLinePath);
        hub = controller->findChild<core::Gui*>();
        answerer.ignore(QStringLiteral("core::InitialDialog"));
        controller->start();
    }

    ~ProgramBase()
    {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::setApplicationFolderOverride(QString());
        core::rootPath.clear();
    }

    core::InitialDialog& start() { return hub->startDialog(); }
    core::MainWindow& window() { return hub->window(); }
    QObject* plugin() const
    {
        return controller->currentDevice() ? dynamic_cast<QObject*>(controller->currentDevice()) : nullptr;
    }
    QWidget* frame() const { return hub->window().findChild<QWidget*>(QStringLiteral("Widget")); }
    // "Spojit se lokálně", then the found unit; true once its pages are up and enabled.
    bool connectLocally()
    {
        auto* button = start().findChild<QPushButton*>(QStringLiteral("localButton"));
        auto* list = start().findChild<QListWidget*>(QStringLiteral("listWidget"));
        if (!button || !list)
            return false;
        button->click();
        if (!QTest::qWaitFor([&] { return list->count() > 0; }, 10000))
            return false;
        start().itemClicked(list->item(0));
        return plugin() && waitForPages();
    }

    // Also waits out any modal widget (a box, the busy overlay): the next step must not reach
    // behind it, as a user cannot.
    bool waitForPages()
    {
        return QTest::qWaitFor(
            [this] {
                return frame() && frame()->isEnabled() && frame()->isVisible() &&
                       !QApplication::activeModalWidget();
            },
            10000);
    }

    QByteArray stored(const QString& db) { return core::Configuration::readFile(settings, db, false, true); }
    // The serial numbers and the database files the settings register.
    QStringList registered()
    {
        settings.sync();
        settings.beginGroup(QStringLiteral("Configurations"));
        QStringList out;
        for (const QString& key : settings.allKeys())
            out << key + QLatin1Char('=') + settings.value(key).toString();
        settings.endGroup();
        return out;
    }

    QTemporaryDir tmp;
    QSettings settings;
    QString commandLinePath;
    QTranslator appTranslator;
    QTranslator qtTranslator;
    bool installed = false;
    std::unique_ptr<core::Core> controller;
    core::Gui* hub = nullptr;
    testsupport::ModalAnswerer answerer;
};
