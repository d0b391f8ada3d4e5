// The main of a window test executable: a directory of its own and a private
// runtime folder (where the simulator publishes its port), a port listing
// that sees only that folder (never this machine's ports), a private
// settings folder, the application object, then the test object's cases.
#pragma once

#include <QApplication>
#include <QSettings>
#include <QtTest>
#include <filesystem>

#include "serial/serial.h"
#include "support/testdirs.h"
#ifdef __linux__
#include "support/folderfaults.h"
// Made before the application starts any thread (see SmallDisk).
#define CAMERA_QTEST_SMALL_DISK testsupport::SmallDisk smallDisk(dirs.root() + "/small-disk");
#else
#define CAMERA_QTEST_SMALL_DISK
#endif

#define CAMERA_QTEST_MAIN(TestObject)                                           \
  int main(int argc, char **argv) {                                             \
    testsupport::TestDirs dirs;                                                 \
    CAMERA_QTEST_SMALL_DISK                                                     \
    const std::string noDevices = dirs.root() + "/sys-class-tty";               \
    std::filesystem::create_directories(noDevices);                             \
    serial::setListingRoots(noDevices, serial::virtualPortDir());               \
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,           \
                       QString::fromStdString(dirs.root() + "/settings"));      \
    QApplication app(argc, argv);                                               \
    TestObject test;                                                            \
    return QTest::qExec(&test, argc, argv);                                     \
  }
