// The helper that answers modal dialogs in tests waits a bounded time: an
// unexpected dialog fails the test and is closed instead of hanging the run.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QElapsedTimer>
#include <QMessageBox>

#include "next_modal.h"

namespace {

TEST(NextModal, AnUnexpectedDialogFailsTheTestAndIsClosedAfterTheBound) {
  ::testing::TestPartResultArray failures;
  QElapsedTimer clock;
  clock.start();
  bool answered = false;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    OnNextModal<QColorDialog>(
        [&](QColorDialog* dialog) {
          answered = true;
          dialog->reject();
        },
        300);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Wendrel"), QStringLiteral("unexpected"),
                    QMessageBox::Ok);
    box.exec();  // returns only because the helper gives up and closes it
  }
  EXPECT_FALSE(answered);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.GetTestPartResult(0).failed());
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("no QColorDialog"),
            std::string::npos);
  EXPECT_LT(clock.elapsed(), 5000);
}

}  // namespace
