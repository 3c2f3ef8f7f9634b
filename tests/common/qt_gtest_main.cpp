// Entry point for the widget tests: a QApplication on the offscreen platform,
// with settings and recovery copies kept away from the user's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  // Copies of unsaved documents go to a folder of this run's own, so that no
  // test is offered the user's copies nor leaves its own behind. Programs a
  // test starts inherit it; one that may end without closing its window
  // (and so keep its copy) gets a folder of its own from its test.
  QTemporaryDir recovery;
  if (qEnvironmentVariableIsEmpty("WENDREL_RECOVERY_DIR"))
    qputenv("WENDREL_RECOVERY_DIR", QFile::encodeName(recovery.path()));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
