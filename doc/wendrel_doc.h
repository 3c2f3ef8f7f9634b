#pragma once

#include <list>
#include <set>
#include <string>

#include <QImage>
#include <QSize>
#include <QString>

#include "command_target.h"
#include "document_host.h"
#include "network.h"
#include "option_settings.h"

// The open document: the edit history of whole-network snapshots (the
// current one is live), the settings, the selection, the zoom and the
// background picture. It owns no widget.
class CWendrelDoc : public CCmdTarget {
 public:
  static constexpr int HISTORY_LIMIT = 20;

  CWendrelDoc();

  void SetHost(IDocumentHost* host) { m_host = host; }
  IDocumentHost* Host() const { return m_host; }

  CNetwork& GetNetwork() { return *m_current; }
  const CNetwork& GetNetwork() const { return *m_current; }

  // Saves a copy of the live network before an edit; the live network keeps
  // its identity, so handles into it stay valid.
  void PushSnapshot(int limit);
  // Recalculates, marks modified and repaints: the end of every edit.
  void AfterEdit();
  void Recalculate();
  void BindVariables();
  void ResetHistory();
  // Settings reset, zoom 1, history of one empty network, empty selection.
  void DeleteContents();
  bool LoadBackground();

  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true) { m_modified = modified; }

  void OnEditUndo();
  void OnEditRedo();
  bool CanUndo() const { return m_current != m_history.begin(); }
  bool CanRedo() const { return std::next(m_current) != m_history.end(); }

  // Size of the drawing area in logical units, and scaled by the zoom.
  QSize GetDocSize() const;
  QSize GetScaledSize() const;

  // File commands. On failure `error` receives the message to show (the
  // caller shows it) and the document is as after New.
  void OnNewDocument();
  bool OnOpenDocument(const QString& path, QString* error);
  bool OnSaveDocument(const QString& path, QString* error);
  const QString& GetPathName() const { return m_pathName; }
  void SetPathName(const QString& path) { m_pathName = path; }
  // "無題" for a new document, the file name otherwise.
  QString GetTitle() const;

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
  CRect m_windowRect;   // the main window's rectangle as last read or written

 private:
  void UpdateAllViews();

  IDocumentHost* m_host = nullptr;
  bool m_modified = false;
  QString m_pathName;
};
