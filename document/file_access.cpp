#include "file_access.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "texts_doc.h"
#include "ui_text.h"

namespace {

QString WithReason(const char* text, const QString& reason) {
  QString message = Text(text);
  if (!reason.isEmpty()) message += QStringLiteral(" (%1)").arg(reason);
  return message;
}

QString SystemReason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// An open descriptor of a regular file, closed with the object.
class RegularFile {
 public:
  ~RegularFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  // False: `error` receives the message.
  bool Open(const QString& path, QString* error) {
    if (!QFileInfo::exists(path)) {
      *error = Text(TEXT_DOC_NOT_FOUND);
      return false;
    }
    // Non-blocking: opening a pipe does not wait for a writer, and reading a
    // file with nothing to give fails instead of waiting (regular files are
    // not affected).
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
      *error = WithReason(TEXT_DOC_CANNOT_OPEN, SystemReason(errno));
      return false;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
      *error = WithReason(TEXT_DOC_CANNOT_OPEN, SystemReason(errno));
      return false;
    }
    // A pipe or a device would never end, or block.
    if (!S_ISREG(info.st_mode)) {
      *error = Text(TEXT_DOC_NOT_A_FILE);
      return false;
    }
    m_size = info.st_size;
    return true;
  }
  int Descriptor() const { return m_fd; }
  qint64 Size() const { return m_size; }
  // Hands the descriptor to a QFile, which closes it from then on.
  bool GiveTo(QFile& file) {
    if (!file.open(m_fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return false;
    m_fd = -1;
    return true;
  }

 private:
  int m_fd = -1;
  qint64 m_size = 0;
};

}  // namespace

bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error) {
  RegularFile file;
  if (!file.Open(path, error)) return false;
  const qint64 limit = file.Size() + kReadSlack;
  QByteArray data;
  data.reserve(file.Size());
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.Descriptor(), chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = WithReason(TEXT_DOC_READ_FAILED, SystemReason(errno));
      return false;
    }
    if (data.size() + n > limit) {
      *error = Text(TEXT_DOC_TOO_LARGE);
      return false;
    }
    data.append(chunk, n);
  }
  *bytes = std::move(data);
  return true;
}

namespace {

// Writes all of `bytes` at offset 0; false with `errno` set on a failure.
bool WriteAllAt(int fd, const QByteArray& bytes, const PositionalWrite& write) {
  size_t done = 0;
  const size_t size = static_cast<size_t>(bytes.size());
  while (done < size) {
    const ssize_t n = write ? write(fd, bytes.constData() + done, size - done, off_t(done))
                            : ::pwrite(fd, bytes.constData() + done, size - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads the whole of the open file, `size` bytes long.
bool ReadAll(int fd, qint64 size, QByteArray* bytes) {
  QByteArray data(size, Qt::Uninitialized);
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, data.data() + done, size_t(size - done), off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // shorter than it said
      return false;
    }
    done += n;
  }
  *bytes = std::move(data);
  return true;
}

// A copy of `old` (the contents of the file at `path`) in the user's own
// folders, written, synced and read back; its path, or empty with `reason`.
QString KeepAside(const QString& path, const QByteArray& old, QString* reason) {
  QStringList folders;
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!data.isEmpty()) folders << data + QStringLiteral("/wendrel/kept");
  folders << QDir::tempPath();
  for (const QString& folder : folders) {
    if (!QDir().mkpath(folder)) {
      *reason = SystemReason(EACCES);
      continue;
    }
    QTemporaryFile copy(folder + QLatin1Char('/') + QFileInfo(path).fileName() +
                        QStringLiteral(".XXXXXX"));
    copy.setAutoRemove(false);
    if (!copy.open()) {
      *reason = copy.errorString();
      continue;
    }
    const bool kept = copy.write(old) == old.size() && copy.flush() &&
                      ::fsync(copy.handle()) == 0 && copy.seek(0) && copy.readAll() == old;
    if (kept) return copy.fileName();
    *reason = copy.errorString();
    copy.remove();
  }
  return {};
}

// The save into the file itself, for a folder that refuses a temporary file
// beside it (see WriteWholeFile).
bool WriteInPlace(const QString& path, const QByteArray& bytes, QString* reason,
                  const PositionalWrite& write) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *reason = SystemReason(errno);
    return false;
  }
  const auto closing = qScopeGuard([fd] { ::close(fd); });
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    *reason = SystemReason(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *reason = Text(TEXT_DOC_NOT_A_FILE);
    return false;
  }
  const qint64 oldSize = info.st_size;
  const qint64 newSize = bytes.size();
  QByteArray old;
  if (!ReadAll(fd, oldSize, &old)) {
    *reason = SystemReason(errno);
    return false;
  }
  // Beyond the file size limit a write would fail part-way.
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      rlim_t(newSize) > limit.rlim_cur) {
    *reason = SystemReason(EFBIG);
    return false;
  }
  QString asideReason;
  const QString aside = KeepAside(path, old, &asideReason);
  if (aside.isEmpty()) {
    *reason = Text(TEXT_DOC_SAVE_NO_ASIDE).arg(asideReason);
    return false;
  }
  // The room for the new contents, before anything of the old is changed. A
  // file system that cannot reserve room is written all the same: a failure
  // on the way is undone below.
  const int reserved = newSize > 0 ? ::posix_fallocate(fd, 0, off_t(newSize)) : 0;
  if (reserved != 0 && reserved != EOPNOTSUPP && reserved != ENOSYS && reserved != EINVAL) {
    // Reserving may have grown the file; its contents are the old ones.
    const bool sizeBack = ::ftruncate(fd, off_t(oldSize)) == 0;
    if (sizeBack) QFile::remove(aside);
    *reason = sizeBack
                  ? SystemReason(reserved)
                  : Text(TEXT_DOC_SAVE_KEPT_ASIDE).arg(SystemReason(reserved), aside);
    return false;
  }
  bool written = WriteAllAt(fd, bytes, write);
  written = written && (newSize >= oldSize || ::ftruncate(fd, off_t(newSize)) == 0);
  written = written && ::fsync(fd) == 0;
  if (written) {
    QFile::remove(aside);
    return true;
  }
  const QString failure = SystemReason(errno);
  // The old contents back as they were.
  const bool restored =
      WriteAllAt(fd, old, write) && ::ftruncate(fd, off_t(oldSize)) == 0 && ::fsync(fd) == 0;
  if (restored) {
    QFile::remove(aside);
    *reason = Text(TEXT_DOC_SAVE_RESTORED).arg(failure);
  } else {
    *reason = Text(TEXT_DOC_SAVE_KEPT_ASIDE).arg(failure, aside);
  }
  return false;
}

}  // namespace

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason,
                    const PositionalWrite& write) {
  QSaveFile file(path);
  // Unbuffered, so that a write cut short shows at once and no flush inside
  // commit() can go unreported and replace the file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    // No temporary file beside it: an existing file is written in place,
    // keeping the old contents safe; a new one cannot be made at all.
    const QFileInfo target(path);
    if (target.exists() && target.isFile()) return WriteInPlace(path, bytes, reason, write);
    *reason = file.errorString();
    return false;
  }
  // A write the disk or the size limit cuts short reports no error of its
  // own; writing the rest again does, with its reason.
  qint64 written = 0;
  while (written < bytes.size()) {
    const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
    if (n <= 0) {
      *reason = file.errorString();
      file.cancelWriting();
      return false;
    }
    written += n;
  }
  if (!file.commit()) {
    // Without a commit the temporary file goes and the target stays as it was.
    *reason = file.errorString();
    return false;
  }
  return true;
}

void IgnoreFileSizeLimitSignal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

bool ReadPicture(const QString& path, QImage* image, QString* error) {
  RegularFile regular;
  if (!regular.Open(path, error)) return false;
  // Files that report no size (those of /proc) are no pictures; reading them
  // could take for ever.
  if (regular.Size() == 0) {
    *error = Text(TEXT_DOC_PICTURE_UNREADABLE);
    return false;
  }
  QFile file;
  if (!regular.GiveTo(file)) {
    *error = WithReason(TEXT_DOC_CANNOT_OPEN, file.errorString());
    return false;
  }
  QImageReader reader(&file);
  const QSize size = reader.size();
  // The reader refuses pictures beyond its allocation limit; say so plainly.
  const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
  if (size.isValid() && limit > 0 && qint64(size.width()) * size.height() * 4 > limit) {
    *error = Text(TEXT_DOC_PICTURE_TOO_LARGE).arg(size.width()).arg(size.height());
    return false;
  }
  QImage picture = reader.read();
  if (picture.isNull()) {
    *error = WithReason(TEXT_DOC_PICTURE_UNREADABLE, reader.errorString());
    return false;
  }
  *image = std::move(picture);
  return true;
}
