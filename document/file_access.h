#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reading and writing whole files for the document, so that no file can block
// the program, grow a read without bound or kill it with a signal.

// Reads the whole regular file at `path`. Pipes and devices are refused, and
// the file is opened non-blocking, so that one with nothing to give (a kernel
// log) fails at once instead of waiting. The read stops when it goes past the
// size the file reported by `kReadSlack`: files that report no size (those
// of /proc) cannot make it grow without bound. False: `error` receives the
// message to show. May throw std::bad_alloc.
inline constexpr qint64 kReadSlack = qint64{16} << 20;
bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error);

// Writes `bytes` as the whole file at `path`: through a temporary file beside
// it that replaces it only when all was written, or, when the folder refuses a
// temporary file, into the file itself. False: `reason` receives why (disk
// full, file too large, no permission), as the system words it.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason);

// A write beyond the process's file-size limit fails with "file too large"
// instead of ending the program (SIGXFSZ). Programs call this once at start.
void IgnoreFileSizeLimitSignal();

// The picture in a file of any format the image reader knows, at its own pixel
// size, read as ReadWholeFile reads (never blocking). False: `error` receives
// why it cannot be shown, `image` is left alone.
bool ReadPicture(const QString& path, QImage* image, QString* error);
