// The widget tests run in one QApplication on the offscreen platform unless
// another platform is asked for, with SQLite set up as the program sets it up.
#include <gtest/gtest.h>

#include <QApplication>

#include "data/sqlite_start.h"

int main(int argc, char** argv) {
    orvo::StartSqlite();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
