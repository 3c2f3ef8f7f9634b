#pragma once

#include <list>
#include <set>
#include <string>

#include <QImage>
#include <QSize>
#include <QString>

#include "command_ids.h"
#include "command_target.h"
#include "document_host.h"
#include "network.h"
#include "option_settings.h"

// The open document: the edit history of whole-network snapshots (the
// current one is live), the settings, the selection, the zoom and the
// background picture. It owns no widget.
class CArchive;

class CWendrelDoc : public CCmdTarget {
 public:
  static constexpr int HISTORY_LIMIT = 20;

  CWendrelDoc();

  void SetHost(IDocumentHost* host) { m_host = host; }
  IDocumentHost* Host() const { return m_host; }

  CNetwork& GetNetwork() { return *m_current; }
  const CNetwork& GetNetwork() const { return *m_current; }

  // Saves a copy of the live network before an edit; the live network keeps
  // its identity, so handles into it stay valid. Drops the states redo could
  // reach and keeps at most `limit` older states.
  void PushSnapshot(int limit);
  // Recalculates, marks modified and repaints: the end of every edit.
  void AfterEdit();
  void Recalculate();
  void BindVariables();
  void ResetHistory();
  // Settings reset, zoom 1, history of one empty network, empty selection,
  // then the host's initial update.
  void DeleteContents();
  // Reloads the picture named by the settings, at its own pixel size. An
  // empty path, or one that names no readable picture, leaves none (false).
  bool LoadBackground();

  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true) { m_modified = modified; }

  void OnEditUndo();
  void OnEditRedo();
  bool CanUndo() const { return m_current != m_history.begin(); }
  bool CanRedo() const { return std::next(m_current) != m_history.end(); }
  void OnUpdateEditUndo(CCmdUI& ui) const { ui.enabled = CanUndo(); }
  void OnUpdateEditRedo(CCmdUI& ui) const { ui.enabled = CanRedo(); }

  // Size of the drawing area in logical units, and scaled by the zoom (each
  // product truncated toward zero, saturating at the ends of int).
  QSize GetDocSize() const;
  QSize GetScaledSize() const;

  // File commands. Each ends, when it changes the document, with the host's
  // initial update. New and a successful open leave the modified flag clear.
  void OnNewDocument();
  // False: `error` receives the message to show (the caller shows it); the
  // document is as after New when the file was no network, and as it was
  // when the file could not be read or needed more memory than there is.
  bool OnOpenDocument(const QString& path, QString* error);
  // Writes a temporary file beside `path` and puts it in place only when all
  // of it was written (in a folder that refuses a temporary file, the file
  // itself is written). False: `error` receives the message with its reason,
  // the previous file is intact and the document stays modified.
  bool OnSaveDocument(const QString& path, QString* error);
  const QString& GetPathName() const { return m_pathName; }
  void SetPathName(const QString& path) { m_pathName = path; }
  // "無題" for a new document, the file name otherwise.
  QString GetTitle() const;

  // The file's contents: the live network, the zoom, the main window's
  // rectangle and the saved settings. Loading throws CArchiveException and
  // expects a cleared document; it ends with a recalculation.
  void Serialize(CArchive& ar);
  // The file's bytes read into the document (cleared first); the path name
  // and the modified flag are left alone. False: `error` receives the format
  // message and the document is cleared again.
  bool LoadFromBuffer(const QByteArray& bytes, QString* error);
  QByteArray SaveToBuffer();

  // CCmdTarget: undo and redo.
  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, CCmdUI& ui) override;

  double m_zoom = 1.0;
  std::set<NodeHandle> m_selNodes;
  std::set<ArcHandle> m_selArcs;
  COptionDlg m_settings;
  std::list<CNetwork> m_history;
  std::list<CNetwork>::iterator m_current;
  QImage m_background;  // null: no background
  // The main window's rectangle as last read or written; zeros when new.
  CRect m_windowRect;
  int32_t m_fileVersion = WENDREL_VERSION;  // as read; never examined

 private:
  void UpdateAllViews();
  bool ReadContents(const QByteArray& bytes);
  // The contents just read into `read` become this document's; the variable
  // map stays.
  void TakeContents(CWendrelDoc& read);

  IDocumentHost* m_host = nullptr;
  bool m_modified = false;
  QString m_pathName;
};
