/*
 * Keeps paths in one cleaned absolute form, so that plain string comparison finds duplicates, and
 * shortens them only for display. Reading and writing share the same group and numbered keys,
 * whose order is the list's order.
 */
#include "recent_file_list.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kGroup = QStringLiteral("Recent File List");

QString EntryKey(int index) {
  return QStringLiteral("File%1").arg(index + 1);
}

// Works on the text alone: symbolic links are not resolved, so a file reached through a link gets
// its own entry.
QString Normalized(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// "/home/.../nets/a.net": the first directory, then as many of the last
// components as fit.
QString Abbreviated(const QString& path, int maxChars) {
  if (path.size() <= maxChars) return path;
  const QString name = QFileInfo(path).fileName();
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (parts.size() < 2) return name;
  const QString head = QLatin1Char('/') + parts.first() + QStringLiteral("/...");
  QString tail = QLatin1Char('/') + name;
  if (head.size() + tail.size() > maxChars) return name;
  // With maxChars 20, "/home/u/work/nets/a.net" gives "/home/.../nets/a.net": 9 + 11 just fits,
  // while adding "/work" would make 25. Index 0 is already in the head.
  for (qsizetype i = parts.size() - 2; i > 0; --i) {
    const QString longer = QLatin1Char('/') + parts[i] + tail;
    if (head.size() + longer.size() > maxChars) break;
    tail = longer;
  }
  return head + tail;
}

}  // namespace

void CRecentFileList::Add(const QString& path) {
  const QString entry = Normalized(path);
  m_paths.removeAll(entry);
  m_paths.prepend(entry);
  while (m_paths.size() > m_maxSize) m_paths.removeLast();
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < m_paths.size()) m_paths.removeAt(index);
}

// The index must be valid; unlike Remove, this does not check it.
QString CRecentFileList::GetDisplayName(int index, int maxChars) const {
  const QFileInfo info(m_paths[index]);
  if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(QDir::currentPath()))
    return info.fileName();
  return Abbreviated(QDir::toNativeSeparators(m_paths[index]), maxChars);
}

void CRecentFileList::ReadList(QSettings& settings) {
  m_paths.clear();
  settings.beginGroup(kGroup);
  for (int i = 0; i < m_maxSize; ++i) {
    const QString path = settings.value(EntryKey(i)).toString();
    // Gaps close up, and of duplicates the newest stays.
    if (!path.isEmpty() && !m_paths.contains(path)) m_paths.append(path);
  }
  settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
  settings.beginGroup(kGroup);
  for (int i = 0; i < m_maxSize; ++i) {
    // Keys past the end are removed, or dropped entries would return at the next read.
    if (i < m_paths.size())
      settings.setValue(EntryKey(i), m_paths[i]);
    else
      settings.remove(EntryKey(i));
  }
  settings.endGroup();
}
