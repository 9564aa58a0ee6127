// The main window's tests run in one QApplication on the offscreen platform
// (unless another platform is asked for), set up as the program sets it up,
// SQLite included.
#include <gtest/gtest.h>

#include <QApplication>

#include "data/sqlite_start.h"
#include "shell/bridge.h"

int main(int argc, char** argv) {
    orvo::StartSqlite();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    orvo::shell::RegisterPageScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
