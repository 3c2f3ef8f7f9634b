#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <QThread>

#include "analysis_panel.h"
#include "analysis_table_model.h"
#include "document_host.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

// Runs the event loop until `done` or five seconds have passed.
inline bool Await(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

// A document with the real view and the analysis panel on it, shown on the
// offscreen platform. The network is built through the document's edit
// methods, as the mouse and the dialogs build it.
class PanelFixture : public ::testing::Test, public IDocumentHost {
 protected:
  void SetUp() override {
    doc.SetHost(this);
    view = std::make_unique<CWendrelView>(doc);
    view->resize(600, 400);
    view->show();
    view->OnInitialUpdate();
    panel = std::make_unique<CAnalysisPanel>(doc);
    panel->resize(900, 400);
    panel->show();
  }
  void TearDown() override { doc.SetHost(nullptr); }

  CRect GetMainWindowRect() const override { return {}; }
  void ResizeMainWindow(int, int) override {}

  NodeHandle State(const char* name, CPoint p, bool initial = false) {
    const NodeHandle n = doc.AddState(p);
    doc.SetNodeProperties(n, name, initial);
    return n;
  }
  ArcHandle Arc(NodeHandle from, NodeHandle to, const char* prob) {
    doc.BeginArc();
    const ArcHandle a = doc.FinishArc(from, to);
    doc.SetArcProperties(a, 0, prob);
    return a;
  }

  // Three closed classes fed by two transient states:
  //   {A, C} transient, {B, D} closed of period 2, {E} absorbing,
  //   {F, G} closed and aperiodic; a comment between them.
  void BuildClasses() {
    A = State("A", {80, 160}, true);
    B = State("B", {220, 60});
    C = State("C", {80, 300});
    D = State("D", {380, 60});
    E = State("終点", {220, 340});
    F = State("F", {260, 200});
    G = State("G", {400, 220});
    doc.AddComment({300, 300}, "comment");
    Arc(A, B, "0.4");
    Arc(A, C, "0.3");
    Arc(A, F, "0.1");
    Arc(C, A, "0.2");
    Arc(C, E, "0.6");
    Arc(B, D, "1");
    Arc(D, B, "1");
    Arc(F, G, "0.5");
    Arc(G, F, "0.3");
    doc.ClearSelection();
  }

  const CAnalysisTableModel& Model() const { return panel->StatesModel(); }
  QTableView* Table() const { return panel->StatesView(); }
  QVariant Value(int row, int column) const {
    return Model().data(Model().index(row, column), CAnalysisTableModel::kValueRole);
  }
  QString Shown(int row, int column) const {
    return Model().data(Model().index(row, column), Qt::DisplayRole).toString();
  }
  // The first column whose title is `title`, or -1.
  int Column(const QString& title) const {
    for (int c = 0; c < Model().columnCount(); ++c)
      if (Model().headerData(c, Qt::Horizontal).toString() == title) return c;
    return -1;
  }
  void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect cell = Table()->visualRect(Model().index(row, 1));
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, modifiers, cell.center());
  }
  // Selected rows of the table, ascending.
  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : Table()->selectionModel()->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // A click on a node in the view, through its own mapping.
  void ClickNode(NodeHandle n) {
    const QPoint p = view->GetMapping().LogicalToDevice(n->m_node.m_pos);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
  }

  CWendrelDoc doc;
  std::unique_ptr<CWendrelView> view;
  std::unique_ptr<CAnalysisPanel> panel;
  NodeHandle A, B, C, D, E, F, G;
};
