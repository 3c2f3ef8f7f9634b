#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The most recently opened or saved files, newest first, kept in the user's
// settings under "Recent File List" as File1, File2, ...
class CRecentFileList {
 public:
  explicit CRecentFileList(int maxSize = 4) : m_maxSize(maxSize) {}

  int GetSize() const { return static_cast<int>(m_paths.size()); }
  int GetMaxSize() const { return m_maxSize; }
  const QString& operator[](int index) const { return m_paths[index]; }

  // Puts the file first; an entry for the same file moves up, and the
  // oldest entry drops out when the list is full.
  void Add(const QString& path);
  void Remove(int index);

  // The name shown in the File menu: the file name for a file in the current
  // directory, else the path, shortened in the middle to at most maxChars.
  QString GetDisplayName(int index, int maxChars = 30) const;

  void ReadList(QSettings& settings);
  void WriteList(QSettings& settings) const;

 private:
  int m_maxSize;
  QStringList m_paths;
};
