// The main of every test binary: an application object on the offscreen
// platform, so that widgets, timers and queued calls work in tests, and the
// main thread entered in the privacy table as the program enters it.

#include "base/nsStirwen.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does: the web module, loaded when a test first shows a
    // page, needs OpenGL contexts shared from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // As the program does at start-up: the main thread reads unfiltered person
    // data; every other thread is filtered until its owner sets its entry.
    nsStirwen::ZetPrivacyForCurrentThread(false);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
