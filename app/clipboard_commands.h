#pragma once

#include <functional>

#include <QObject>

#include "command_target.h"

class CWendrelDoc;
class CWendrelView;
class IUserPrompts;
class QMimeData;
class QWidget;

// Copy, Cut and Paste between the document and the system clipboard. Copy
// offers, in this order, the program's own fragment (everything, for
// another window or another run of the program), the states and arcs as an
// edge-list CSV (for spreadsheets and scripts) and a PNG picture of the
// selection. Paste takes the program's own fragment or, failing that, text
// that is an edge-list or matrix CSV.
class CClipboardCommands : public QObject, public CCmdTarget {
  Q_OBJECT

 public:
  CClipboardCommands(CWendrelDoc& doc, IUserPrompts& prompts,
                     std::function<QWidget*()> dialogParent, QObject* parent = nullptr);
  ~CClipboardCommands() override;

  // The view whose pointer decides where a paste goes; may be null.
  void SetView(CWendrelView* view) { m_view = view; }

  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  // Whether the clipboard holds something Paste takes, as of its last change.
  bool CanPaste() const { return m_canPaste; }

  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, CCmdUI& ui) override;

  // What Copy puts on the clipboard for the document's selection (null when
  // nothing is selected); the clipboard takes ownership.
  static QMimeData* SelectionData(const CWendrelDoc& doc);

 signals:
  // Paste has become possible or impossible.
  void canPasteChanged();

 private:
  void ClipboardChanged();
  void PasteText(const QString& text);

  CWendrelDoc& m_doc;
  IUserPrompts& m_prompts;
  std::function<QWidget*()> m_dialogParent;
  CWendrelView* m_view = nullptr;
  bool m_canPaste = false;
};
