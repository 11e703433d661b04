// Shared test main: a Qt application exists for the whole run, so tests can use
// event loops, timers, queued signals and QSignalSpy.
#include <gtest/gtest.h>

#include <QtGlobal>
#ifdef VN_TEST_GUI
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv)
{
#ifdef VN_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
