#pragma once

#include <QAbstractScrollArea>
#include <QString>

#include "command_target.h"

class CWendrelDoc;

// The one view of the main window: draws the live network, scrolls and zooms
// over it, and edits it with the mouse.
class CWendrelView : public QAbstractScrollArea, public CCmdTarget {
  Q_OBJECT

 public:
  explicit CWendrelView(CWendrelDoc& doc, QWidget* parent = nullptr);

  CWendrelDoc& GetDocument() const { return m_doc; }

  // A new or opened document: select mode, background, scroll range.
  void OnInitialUpdate();

  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, CCmdUI& ui) override;

 signals:
  // The info line for the status bar's message pane, after every paint.
  void messageText(const QString& text);

 private:
  CWendrelDoc& m_doc;
};
