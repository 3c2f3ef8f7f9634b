/*
 * Feeds paths to the recent-file list with Add and reads back its shortened display names, its
 * order and the effect of Remove.
 */
#include <gtest/gtest.h>
#include <QDir>

#include "recent_file_list.h"

namespace {

TEST(RecentFileListTest, DisplayNamesAreShortenedInTheMiddle) {
  const QString here = QDir::currentPath();
  struct Case {
    QString path;
    QString shown;
  } cases[] = {
      {here + "/chain.net", "chain.net"},
      {"/srv/a/chain.net", "/srv/a/chain.net"},
      {"/home/user/projects/markov/chains/weather.net", "/home/.../chains/weather.net"},
      {"/home/user/projects/markov/chains/a-very-long-file-name.net", "a-very-long-file-name.net"},
      {"/x/a-name-of-exactly-24.net/b.net", "/x/.../b.net"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    CRecentFileList list;
    list.Add(c.path);
    const QString shown = list.GetDisplayName(0);
    EXPECT_EQ(shown, c.shown);
    // Even "/home/.../a-very-long-file-name.net" would take 35 characters, so that case expects
    // the bare file name.
    EXPECT_LE(shown.size(), 30);
  }
}

TEST(RecentFileListTest, NewestFirstWithoutDuplicatesAndAtMostFour) {
  CRecentFileList list;
  for (const char* name :
       {"/d/a.net", "/d/b.net", "/d/./c.net", "/d/x/../a.net", "/d/e.net", "/d/f.net"})
    list.Add(QString::fromLatin1(name));
  QStringList entries;
  for (int i = 0; i < list.GetSize(); ++i) entries.append(list[i]);
  // "/d/x/../a.net" counts as "/d/a.net" and moves that entry to the front instead of adding one;
  // "/d/f.net" is then the fifth distinct path and pushes out "/d/b.net", the oldest.
  EXPECT_EQ(entries, (QStringList{"/d/f.net", "/d/e.net", "/d/a.net", "/d/c.net"}));
  list.Remove(1);
  EXPECT_EQ(list[1], QStringLiteral("/d/a.net"));
  EXPECT_EQ(list.GetSize(), 3);
}

}  // namespace
