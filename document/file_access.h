#pragma once

#include <sys/types.h>

#include <functional>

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

// The positional write (pwrite) of a save into the file itself; tests give
// one that fails part-way.
using PositionalWrite = std::function<ssize_t(int fd, const char* data, size_t size, off_t at)>;

// Writes `bytes` as the whole file at `path`, so that the old file is never
// lost. Normally through a temporary file beside it that replaces it only
// when all was written. When the folder refuses a temporary file (a folder
// the user may not write, holding a file the user may), into the file
// itself, safely: first a copy of the old contents is kept aside in the
// user's own folders (~/.local/share/wendrel/kept, else $TMPDIR) and read
// back; the room for the new contents is reserved (a size beyond the file
// size limit or the free space is refused before the file is touched); then
// the new contents are written and synced, and a failure on the way writes
// the old contents back. The copy aside goes once the save is done or undone;
// it stays, and the message names it, only where the old contents could not
// be written back (or the program was killed meanwhile). Without a place for
// the copy the save is refused. False: `reason` receives why (disk full, file
// too large, no permission), as the system words it, and what became of the
// old contents.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason,
                    const PositionalWrite& write = {});

// A write beyond the process's file-size limit fails with "file too large"
// instead of ending the program (SIGXFSZ). Programs call this once at start.
void IgnoreFileSizeLimitSignal();

// The picture in a file of any format the image reader knows, at its own pixel
// size, read as ReadWholeFile reads (never blocking). False: `error` receives
// why it cannot be shown, `image` is left alone.
bool ReadPicture(const QString& path, QImage* image, QString* error);
