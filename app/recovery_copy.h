#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

class CWendrelDoc;

// Copies of unsaved documents kept aside, so that a crash, a power cut or a
// logout that kills the program loses no more than the last few seconds.
//
// Each window keeps at most one copy in the recovery folder: the bytes a
// save would write, in "<pid>-<serial>.net", and beside it a record of whom
// it belongs to, "<pid>-<serial>.meta" (JSON: the owning process, the
// document's path and title, when the copy was made). Both are written to a
// temporary file, synced and renamed into place, so that either the old or
// the new one is there whatever happens. A copy whose owner no longer runs
// is left over from a program that ended without saving: the next start
// offers it.

// A running process, told apart from a later one that got the same number:
// the process number, when it started (clock ticks after boot) and the
// boot it started in.
struct ProcessIdentity {
  qint64 pid = 0;
  QString startTime;
  QString bootId;

  // This process.
  static ProcessIdentity Self();
  // Whether that very process still runs (not merely some process with its
  // number).
  bool IsRunning() const;
};

// The recovery folder: $WENDREL_RECOVERY_DIR when set (tests keep theirs
// apart with it), otherwise "wendrel/recovery" in the user's state folder
// ($XDG_STATE_HOME, ~/.local/state by default).
QString RecoveryFolder();

// What the record beside a copy says.
struct RecoveryRecord {
  ProcessIdentity owner;
  QString path;    // the document's file; empty for an untitled document
  QString title;   // as the window's title showed it
  QDateTime time;  // when the copy was written
};

// Writes the record as JSON to `metaPath`, atomically. False: `reason`.
bool WriteRecoveryRecord(const QString& metaPath, const RecoveryRecord& record, QString* reason);
// Writes `bytes` to `path` through a temporary file beside it, synced before
// and after the rename. False: `reason` says why, and `path` is as it was.
bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString* reason);

// A copy left over by a program that no longer runs, claimed by this one.
struct LeftoverCopy {
  QString metaPath;
  QString dataPath;
  RecoveryRecord record;
};

// The leftovers in `folder`, oldest first, one at a time. Each copy is
// claimed before it is handed out (its record is renamed, which only one
// program can do, and written back naming this process as owner), so that
// two programs starting together never both take it. A copy whose record
// cannot be read is not handed out: it is renamed to "*.unreadable" and
// reported. Data that cannot be read is the caller's to find; MoveAside
// keeps it the same way.
class CLeftoverCopies {
 public:
  explicit CLeftoverCopies(QString folder);

  // The next leftover copy in `copy`, true; false when there is none left.
  // A copy whose record cannot be read is moved aside and reported through
  // `unreadable` (the call then returns true with an empty `copy`).
  struct Unreadable {
    QString path;  // where the copy now lies
    QString reason;
  };
  bool Next(LeftoverCopy* copy, Unreadable* unreadable);

  // Moves a claimed copy aside as unreadable; its new data path, or the old
  // one when it could not be moved.
  static QString MoveAside(const LeftoverCopy& copy);
  // Removes a claimed copy the user chose not to restore.
  static void Discard(const LeftoverCopy& copy);

 private:
  QString m_folder;
  std::vector<QString> m_candidates;  // record files still to look at
  size_t m_next = 0;
};

// The recovery copy of one window's document. A change restarts a
// single-shot timer; when it runs out while the document holds unsaved
// changes that the copy lacks, the window copies what a save would write
// (CSaveSnapshot) and a worker of the background pool writes the bytes and
// the record. Saving, or any other way the document stops being modified,
// removes the copy; Discard removes it when the user chose to close without
// saving. Destroying the writer keeps the copy: a program that ends without
// the user's say leaves it for the next start.
class CRecoveryWriter : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDefaultDelayMs = 3000;

  // `folder` empty: no copies at all.
  CRecoveryWriter(CWendrelDoc& doc, QString folder, QObject* parent = nullptr);
  // Waits for a write or removal under way; keeps the copy.
  ~CRecoveryWriter() override;

  // Milliseconds after the last change at which the copy is written.
  void SetDelay(int ms);
  int Delay() const { return m_timer.interval(); }

  // Copies now what has changed since the last copy, if the document is
  // modified; the writing goes to a worker. What the timer does.
  void Flush();
  // Removes the copy and waits until it is gone (closing without saving).
  void Discard();
  // Blocks until every write and removal asked for so far is done.
  void WaitForWorker();
  // The leftover copy just restored into the document becomes this
  // window's copy: renamed into its place, with a record naming this
  // process. False when it stays where it was (the window then writes its
  // own copy after the delay).
  bool Adopt(const LeftoverCopy& copy);

  QString DataPath() const;
  QString MetaPath() const;
  // Copies written since the start, for tests and diagnostics.
  int CopiesWritten() const { return m_copiesWritten; }

 signals:
  // A copy is on disk (emitted on the writer's thread once the worker is
  // done).
  void copyWritten();
  // The copy could not be written; the previous one, if any, stays.
  void copyFailed(const QString& reason);

 private:
  struct Shared;

  void DocumentChanged();
  void ModifiedChanged(bool modified);
  void PostRemoval();
  void PostPreparation();

  CWendrelDoc& m_doc;
  QString m_base;  // folder and "<pid>-<serial>"; empty when off
  QTimer m_timer;
  bool m_dirty = false;     // changed since the copy last taken
  bool m_prepared = false;  // the worker was asked to make a snapshot ready
  int m_copiesWritten = 0;
  std::shared_ptr<Shared> m_shared;
};
