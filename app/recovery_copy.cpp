#include "recovery_copy.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThreadPool>

#include "background_job.h"
#include "save_snapshot.h"
#include "texts_app.h"
#include "ui_text.h"
#include "wendrel_doc.h"

namespace {

const QString kDataSuffix = QStringLiteral(".net");
const QString kMetaSuffix = QStringLiteral(".meta");
const QString kAsideSuffix = QStringLiteral(".unreadable");
constexpr int kRecordFormat = 1;

QString SystemReason(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray ReadSmallFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(1 << 16);
}

// The fields of /proc/PID/stat after the command name, which may itself
// hold spaces and parentheses; empty when the process is not there.
QList<QByteArray> StatFields(qint64 pid) {
  const QByteArray stat = ReadSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return {};
  return stat.mid(close + 1).simplified().split(' ');
}

QString CurrentBootId() {
  return QString::fromLatin1(
      ReadSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
}

// Runs the writes one after another, below the window's priority, apart
// from the pool of the computations: a copy must not wait for a long run to
// end, nor the end of the program for one.
QThreadPool& WriterPool() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(1);
    return p;
  }();
  return *pool;
}

bool SyncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// The folder, made private to the user when this program makes it.
bool MakeFolder(const QString& folder, QString* reason) {
  if (QFileInfo(folder).isDir()) return true;
  if (!QDir().mkpath(folder)) {
    *reason = SystemReason(errno ? errno : EACCES);
    return false;
  }
  QFile::setPermissions(folder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return true;
}

// "name" beside `path`, made unique with a number when taken.
QString FreeName(const QString& path) {
  if (!QFileInfo::exists(path)) return path;
  for (int i = 2;; ++i) {
    const QString numbered = path + QLatin1Char('.') + QString::number(i);
    if (!QFileInfo::exists(numbered)) return numbered;
  }
}

bool Rename(const QString& from, const QString& to) {
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

std::atomic<int> g_serial{0};

QJsonObject RecordToJson(const RecoveryRecord& r) {
  QJsonObject o;
  o[QStringLiteral("format")] = kRecordFormat;
  o[QStringLiteral("pid")] = r.owner.pid;
  o[QStringLiteral("start")] = r.owner.startTime;
  o[QStringLiteral("boot")] = r.owner.bootId;
  o[QStringLiteral("path")] = r.path;
  o[QStringLiteral("title")] = r.title;
  o[QStringLiteral("time")] = r.time.toUTC().toString(Qt::ISODateWithMs);
  return o;
}

bool RecordFromJson(const QByteArray& bytes, RecoveryRecord* r) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  const QJsonObject o = doc.object();
  if (o.value(QStringLiteral("format")).toInt() != kRecordFormat) return false;
  const QJsonValue pid = o.value(QStringLiteral("pid"));
  if (!pid.isDouble() || pid.toInteger() <= 0) return false;
  r->owner.pid = pid.toInteger();
  r->owner.startTime = o.value(QStringLiteral("start")).toString();
  r->owner.bootId = o.value(QStringLiteral("boot")).toString();
  r->path = o.value(QStringLiteral("path")).toString();
  r->title = o.value(QStringLiteral("title")).toString();
  r->time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
  return true;
}

// The process number a copy's file name begins with ("<pid>-<serial>.meta"),
// 0 when it begins with none.
qint64 PidOfName(const QString& fileName) {
  const qsizetype dash = fileName.indexOf(QLatin1Char('-'));
  bool ok = false;
  const qint64 pid = dash > 0 ? fileName.left(dash).toLongLong(&ok) : 0;
  return ok && pid > 0 ? pid : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Processes

ProcessIdentity ProcessIdentity::Self() {
  static const ProcessIdentity self = [] {
    ProcessIdentity id;
    id.pid = ::getpid();
    const QList<QByteArray> fields = StatFields(id.pid);
    // Field 22 of the whole line, the 20th after the command name.
    if (fields.size() > 19) id.startTime = QString::fromLatin1(fields[19]);
    id.bootId = CurrentBootId();
    return id;
  }();
  return self;
}

bool ProcessIdentity::IsRunning() const {
  if (pid <= 0) return false;
  // Numbers start again with every boot.
  if (!bootId.isEmpty() && bootId != CurrentBootId()) return false;
  const QList<QByteArray> fields = StatFields(pid);
  if (fields.isEmpty()) {
    // Without /proc only the number can be checked; a process that exists
    // under it may be the owner.
    if (QFileInfo::exists(QStringLiteral("/proc/self/stat"))) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
  }
  // A process killed but not yet waited for runs no more.
  const QByteArray state = fields[0];
  if (state == "Z" || state == "X" || state == "x") return false;
  if (startTime.isEmpty() || fields.size() <= 19) return true;
  return QString::fromLatin1(fields[19]) == startTime;
}

QString RecoveryFolder() {
  const QString forced = qEnvironmentVariable("WENDREL_RECOVERY_DIR");
  if (!forced.isEmpty()) return QDir::cleanPath(forced);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
  const QString state = QStandardPaths::writableLocation(QStandardPaths::GenericStateLocation);
#else
  // The state folder as the XDG base directories define it.
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || QDir::isRelativePath(state))
    state = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) +
            QStringLiteral("/.local/state");
#endif
  if (state.isEmpty()) return {};
  return state + QStringLiteral("/wendrel/recovery");
}

// ---------------------------------------------------------------------------
// Files

bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString* reason) {
  const QString temporary = path + QStringLiteral(".tmp");
  const QByteArray tmpName = QFile::encodeName(temporary);
  const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    *reason = SystemReason(errno);
    return false;
  }
  qsizetype done = 0;
  bool written = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      written = false;
      break;
    }
    done += n;
  }
  // The contents reach the disk before the name does: a crash in between
  // leaves the old file, never an empty or partial one under its name.
  written = written && ::fsync(fd) == 0;
  const int error = errno;
  written = ::close(fd) == 0 && written;
  if (!written || !Rename(temporary, path)) {
    *reason = SystemReason(written ? errno : error);
    ::unlink(tmpName.constData());
    return false;
  }
  SyncFolder(QFileInfo(path).absolutePath());
  return true;
}

bool WriteRecoveryRecord(const QString& metaPath, const RecoveryRecord& record, QString* reason) {
  return WriteFileDurably(metaPath, QJsonDocument(RecordToJson(record)).toJson(), reason);
}

// ---------------------------------------------------------------------------
// Leftover copies

CLeftoverCopies::CLeftoverCopies(QString folder) : m_folder(std::move(folder)) {
  QDir dir(m_folder);
  const QFileInfoList records = dir.entryInfoList({QStringLiteral("*") + kMetaSuffix}, QDir::Files,
                                                  QDir::Time | QDir::Reversed);
  for (const QFileInfo& info : records) m_candidates.push_back(info.absoluteFilePath());
}

bool CLeftoverCopies::Next(LeftoverCopy* copy, Unreadable* unreadable) {
  static std::atomic<int> claims{0};
  while (m_next < m_candidates.size()) {
    const QString metaPath = m_candidates[m_next++];
    const QString base = metaPath.chopped(kMetaSuffix.size());
    RecoveryRecord record;
    const QByteArray bytes = ReadSmallFile(metaPath);
    if (bytes.isEmpty() && !QFileInfo::exists(metaPath)) continue;  // taken meanwhile
    const bool readable = RecordFromJson(bytes, &record);
    if (readable) {
      if (record.owner.IsRunning()) continue;
    } else {
      // Whose it is cannot be read: it stays while a process with the number
      // its name begins with runs, which may be the owner writing it.
      const qint64 pid = PidOfName(QFileInfo(metaPath).fileName());
      if (pid && ProcessIdentity{pid, {}, {}}.IsRunning()) continue;
    }
    // Only one program can rename the record away: the one that does has
    // the copy to itself.
    const QString claim =
        metaPath +
        QStringLiteral(".claim-%1-%2").arg(ProcessIdentity::Self().pid).arg(claims.fetch_add(1));
    if (!Rename(metaPath, claim)) continue;
    LeftoverCopy found{metaPath, base + kDataSuffix, record};
    if (!readable) {
      Rename(claim, metaPath);
      *copy = LeftoverCopy();
      unreadable->path = MoveAside(found);
      unreadable->reason = Text(app_text::kRecoveryBadRecord);
      return true;
    }
    if (!QFileInfo::exists(found.dataPath)) {
      // The program ended before the first copy was on disk: nothing to
      // recover.
      QFile::remove(claim);
      continue;
    }
    // From now on this program owns it: another one starting sees it as a
    // copy of a running program until this one is done with it.
    RecoveryRecord owned = record;
    owned.owner = ProcessIdentity::Self();
    QString reason;
    if (WriteRecoveryRecord(metaPath, owned, &reason))
      QFile::remove(claim);
    else
      Rename(claim, metaPath);
    *copy = std::move(found);
    return true;
  }
  return false;
}

QString CLeftoverCopies::MoveAside(const LeftoverCopy& copy) {
  if (QFileInfo::exists(copy.metaPath))
    Rename(copy.metaPath, FreeName(copy.metaPath + kAsideSuffix));
  if (!QFileInfo::exists(copy.dataPath)) return copy.metaPath + kAsideSuffix;
  const QString aside = FreeName(copy.dataPath + kAsideSuffix);
  return Rename(copy.dataPath, aside) ? aside : copy.dataPath;
}

void CLeftoverCopies::Discard(const LeftoverCopy& copy) {
  // The data first: a record without data is cleared away at the next
  // start, data without a record would stay for ever.
  QFile::remove(copy.dataPath);
  QFile::remove(copy.metaPath);
}

// ---------------------------------------------------------------------------
// The writer

struct CRecoveryWriter::Shared {
  // Held by the worker for a whole write or removal.
  std::mutex files;
  // The latest request whose result is on disk; an older one that comes
  // later is dropped.
  uint64_t applied = 0;
  uint64_t requested = 0;  // the window's own

  // A snapshot the worker is done with, filled again by the next copy: its
  // memory is touched already.
  std::shared_ptr<CSaveSnapshot> spare;

  std::mutex counting;
  std::condition_variable idle;
  int pending = 0;
  QString dataPath, metaPath;

  void Begin() {
    std::lock_guard<std::mutex> lock(counting);
    ++pending;
  }
  void End(std::shared_ptr<CSaveSnapshot> done = nullptr) {
    std::lock_guard<std::mutex> lock(counting);
    if (done) spare = std::move(done);
    if (--pending == 0) idle.notify_all();
  }
  void WaitIdle() {
    std::unique_lock<std::mutex> lock(counting);
    idle.wait(lock, [this] { return pending == 0; });
  }
  void Remove() {
    QFile::remove(dataPath);
    QFile::remove(metaPath);
  }
};

CRecoveryWriter::CRecoveryWriter(CWendrelDoc& doc, QString folder, QObject* parent)
    : QObject(parent), m_doc(doc), m_shared(std::make_shared<Shared>()) {
  if (!folder.isEmpty())
    m_base =
        folder + QLatin1Char('/') +
        QStringLiteral("%1-%2").arg(ProcessIdentity::Self().pid).arg(g_serial.fetch_add(1) + 1);
  m_shared->dataPath = DataPath();
  m_shared->metaPath = MetaPath();
  m_timer.setSingleShot(true);
  m_timer.setInterval(kDefaultDelayMs);
  connect(&m_timer, &QTimer::timeout, this, &CRecoveryWriter::Flush);
  // Whatever a save writes: the records, the settings, the zoom, the path.
  for (auto signal :
       {&CWendrelDoc::structureChanged, &CWendrelDoc::valuesChanged, &CWendrelDoc::positionsChanged,
        &CWendrelDoc::settingsChanged, &CWendrelDoc::zoomChanged, &CWendrelDoc::documentReset,
        &CWendrelDoc::titleChanged})
    connect(&m_doc, signal, this, &CRecoveryWriter::DocumentChanged);
  connect(&m_doc, &CWendrelDoc::modifiedChanged, this, &CRecoveryWriter::ModifiedChanged);
  connect(this, &CRecoveryWriter::copyWritten, this, [this] { ++m_copiesWritten; });
  connect(this, &CRecoveryWriter::copyFailed, this, [](const QString& reason) {
    std::fprintf(stderr, "wendrel: the recovery copy could not be written: %s\n",
                 reason.toLocal8Bit().constData());
  });
  if (m_doc.IsModified()) DocumentChanged();
}

CRecoveryWriter::~CRecoveryWriter() {
  WaitForWorker();
}

QString CRecoveryWriter::DataPath() const {
  return m_base.isEmpty() ? QString() : m_base + kDataSuffix;
}

QString CRecoveryWriter::MetaPath() const {
  return m_base.isEmpty() ? QString() : m_base + kMetaSuffix;
}

void CRecoveryWriter::SetDelay(int ms) {
  m_timer.setInterval(ms);
}

void CRecoveryWriter::DocumentChanged() {
  if (m_base.isEmpty() || !m_doc.IsModified()) return;
  m_dirty = true;
  m_timer.start();
  if (!m_prepared) PostPreparation();
}

void CRecoveryWriter::PostPreparation() {
  // The first touch of a large snapshot's memory costs more than the copy
  // itself: the worker pays it while the timer runs.
  m_prepared = true;
  const size_t nodes = static_cast<size_t>(m_doc.GetNetwork().NodeCount());
  const size_t arcs = static_cast<size_t>(m_doc.GetNetwork().ArcCount());
  std::shared_ptr<Shared> shared = m_shared;
  shared->Begin();
  WriterPool().start([shared, nodes, arcs] {
    LowerThisThread();
    std::shared_ptr<CSaveSnapshot> snapshot;
    {
      std::lock_guard<std::mutex> lock(shared->counting);
      snapshot = std::move(shared->spare);
    }
    if (!snapshot) snapshot = std::make_shared<CSaveSnapshot>();
    snapshot->Prepare(nodes, arcs);
    shared->End(std::move(snapshot));
  });
}

void CRecoveryWriter::ModifiedChanged(bool modified) {
  if (modified) {
    DocumentChanged();
    return;
  }
  // Saved, or replaced after the user chose not to save.
  m_timer.stop();
  m_dirty = false;
  PostRemoval();
  // Its memory is kept only while copies are being made.
  m_prepared = false;
  std::lock_guard<std::mutex> lock(m_shared->counting);
  m_shared->spare.reset();
}

void CRecoveryWriter::Flush() {
  m_timer.stop();
  if (m_base.isEmpty() || !m_dirty || !m_doc.IsModified()) return;
  m_dirty = false;
  std::shared_ptr<CSaveSnapshot> snapshot;
  {
    std::lock_guard<std::mutex> lock(m_shared->counting);
    snapshot = std::move(m_shared->spare);
  }
  if (!snapshot) snapshot = std::make_shared<CSaveSnapshot>();
  snapshot->Fill(m_doc);
  RecoveryRecord record;
  record.owner = ProcessIdentity::Self();
  record.path = m_doc.GetPathName();
  record.title = m_doc.GetTitle();
  record.time = QDateTime::currentDateTimeUtc();
  const uint64_t request = ++m_shared->requested;
  const QString folder = QFileInfo(m_base).absolutePath();
  std::shared_ptr<Shared> shared = m_shared;
  shared->Begin();
  WriterPool().start([this, shared, snapshot, record, request, folder]() mutable {
    LowerThisThread();
    {
      std::lock_guard<std::mutex> lock(shared->files);
      if (request < shared->applied) {
        shared->End(std::move(snapshot));
        return;
      }
      QString reason;
      // The record goes first, so that a copy on disk always has one.
      const bool hadData = QFileInfo::exists(shared->dataPath);
      bool written = MakeFolder(folder, &reason) &&
                     WriteRecoveryRecord(shared->metaPath, record, &reason) &&
                     WriteFileDurably(shared->dataPath, snapshot->Bytes(), &reason);
      if (!written && !hadData) QFile::remove(shared->metaPath);
      shared->applied = request;
      // The writer waits for this run before it goes: it is still there.
      if (written)
        QMetaObject::invokeMethod(this, &CRecoveryWriter::copyWritten, Qt::QueuedConnection);
      else
        QMetaObject::invokeMethod(
            this, [this, reason] { emit copyFailed(reason); }, Qt::QueuedConnection);
    }
    shared->End(std::move(snapshot));
  });
}

void CRecoveryWriter::PostRemoval() {
  if (m_base.isEmpty()) return;
  const uint64_t request = ++m_shared->requested;
  std::shared_ptr<Shared> shared = m_shared;
  shared->Begin();
  WriterPool().start([shared, request] {
    {
      std::lock_guard<std::mutex> lock(shared->files);
      if (request >= shared->applied) {
        shared->Remove();
        shared->applied = request;
      }
    }
    shared->End();
  });
}

void CRecoveryWriter::Discard() {
  m_timer.stop();
  m_dirty = false;
  PostRemoval();
  WaitForWorker();
}

void CRecoveryWriter::WaitForWorker() {
  m_shared->WaitIdle();
}

bool CRecoveryWriter::Adopt(const LeftoverCopy& copy) {
  if (m_base.isEmpty()) return false;
  WaitForWorker();
  std::lock_guard<std::mutex> lock(m_shared->files);
  RecoveryRecord record = copy.record;
  record.owner = ProcessIdentity::Self();
  record.path = m_doc.GetPathName();
  record.title = m_doc.GetTitle();
  QString reason;
  // This window's record first, then the data under this window's name,
  // then the old record: at every point one record holds the data.
  if (!WriteRecoveryRecord(MetaPath(), record, &reason)) return false;
  if (!Rename(copy.dataPath, DataPath())) {
    QFile::remove(MetaPath());
    return false;
  }
  QFile::remove(copy.metaPath);
  m_shared->applied = ++m_shared->requested;
  m_timer.stop();
  m_dirty = false;
  return true;
}
