// The analysis table as CSV: names quoted by the rule every CSV of the
// program follows, numbers as they read back.
#include <gtest/gtest.h>

#include <QStandardItemModel>

#include "table_csv.h"

namespace {

TEST(TableCsv, QuotesNamesAsEveryOtherCsvAndWritesNumbersExactly) {
  QStandardItemModel model(5, 3);
  model.setHorizontalHeaderLabels({"name", "p; q", "n"});
  const char* const names[] = {"plain", " lead", "a;b", "t\tab", "say \"hi\""};
  for (int row = 0; row < 5; ++row) {
    model.setData(model.index(row, 0), QString::fromUtf8(names[row]), Qt::UserRole);
    model.setData(model.index(row, 1), 0.1 * row, Qt::UserRole);
    if (row != 2) model.setData(model.index(row, 2), row, Qt::UserRole);
  }
  EXPECT_EQ(TableCsv(model, {0, 1, 2, 3, 4}, Qt::UserRole).toStdString(),
            "name,\"p; q\",n\n"
            "plain,0,0\n"
            "\" lead\",0.1,1\n"
            "\"a;b\",0.2,\n"
            "\"t\tab\",0.30000000000000004,3\n"
            "\"say \"\"hi\"\"\",0.4,4\n");
}

}  // namespace
