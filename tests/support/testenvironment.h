#pragma once

#include <QString>

namespace testsupport {

// Points HOME, the XDG folders and both settings scopes into one temporary folder
// that lives as long as the test process, and makes the run headless.
// Call before the application object exists (MORVANE_TEST_MAIN does).
void prepareEnvironment();

// Called after the application object exists: Qt settings paths into the temporary folder.
void prepareSettings();

// The temporary root that stands in for the home folder.
QString sandboxPath();

// Folder of the source tree's test fixtures, and of the build tree.
QString fixturePath(const QString& relative = QString());
QString buildPath(const QString& relative = QString());

} // namespace testsupport

// QTEST_MAIN with the sandboxed environment.
#define MORVANE_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char* argv[])                                                                         \
    {                                                                                                        \
        testsupport::prepareEnvironment();                                                                   \
        QApplication app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        testsupport::prepareSettings();                                                                      \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

// The same for tests that need no widgets.
#define MORVANE_TEST_GUILESS_MAIN(TestObject)                                                                \
    int main(int argc, char* argv[])                                                                         \
    {                                                                                                        \
        testsupport::prepareEnvironment();                                                                   \
        QCoreApplication app(argc, argv);                                                                    \
        testsupport::prepareSettings();                                                                      \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
