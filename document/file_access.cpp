#include "file_access.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include "texts_doc.h"

namespace {

QString WithReason(const char* text, const QString& reason) {
  QString message = QString::fromUtf8(text);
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
      *error = QString::fromUtf8(TEXT_DOC_NOT_FOUND);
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
      *error = QString::fromUtf8(TEXT_DOC_NOT_A_FILE);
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
      *error = QString::fromUtf8(TEXT_DOC_TOO_LARGE);
      return false;
    }
    data.append(chunk, n);
  }
  *bytes = std::move(data);
  return true;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason) {
  QSaveFile file(path);
  // A writable file in a folder that refuses new files can still be saved,
  // though then without the safety of the temporary file.
  file.setDirectWriteFallback(true);
  // Unbuffered, so that a write cut short shows at once and no flush inside
  // commit() can go unreported and replace the file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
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
    *error = QString::fromUtf8(TEXT_DOC_PICTURE_UNREADABLE);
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
    *error = QString::fromUtf8(TEXT_DOC_PICTURE_TOO_LARGE).arg(size.width()).arg(size.height());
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
