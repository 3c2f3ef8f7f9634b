#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QTest>

#include "document_host.h"
#include "message_box.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

// A document with the real view on it, shown on the offscreen platform.
// Modal dialogs never show: `answer` fills each one and gives its result,
// and warning messages are collected in `messages`.
class ViewFixture : public ::testing::Test, public IDocumentHost {
 protected:
  void SetUp() override {
    doc.SetHost(this);
    view = std::make_unique<CWendrelView>(doc);
    view->resize(700, 500);
    view->SetDialogRunner([this](QDialog& dialog) {
      ++dialogsShown;
      return answer ? answer(dialog) : int(QDialog::Rejected);
    });
    QObject::connect(view.get(), &CWendrelView::messageText,
                     [this](const QString& text) { info = text; });
    SetDialogWarningHook([this](QWidget*, const QString& text) { messages.push_back(text); });
    view->show();
    view->OnInitialUpdate();
  }
  void TearDown() override {
    SetDialogWarningHook({});
    doc.SetHost(nullptr);
  }

  // IDocumentHost
  CRect GetMainWindowRect() const override { return {}; }
  void ResizeMainWindow(int, int) override {}

  // Paints the viewport now and returns what it shows.
  QImage Grab() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  NodeHandle AddNode(int kind, CPoint pos, const char* name = "") {
    CNetNode n;
    n.m_kind = kind;
    n.m_pos = pos;
    n.m_name = name;
    return doc.GetNetwork().AddNode(n);
  }
  ArcHandle AddArc(NodeHandle from, NodeHandle to, double prob = 0.5) {
    CNetArc a;
    a.m_prob = prob;
    return doc.GetNetwork().AddArc(a, from, to).first;
  }

  // Mouse actions on the viewport at logical points, through the view's own
  // mapping, so they land on what is drawn there.
  QPoint Device(CPoint p) const { return view->GetMapping().LogicalToDevice(p); }
  void Press(CPoint p, bool shift = false) {
    QTest::mousePress(view->viewport(), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                      Device(p));
  }
  void MoveTo(CPoint p) { QTest::mouseMove(view->viewport(), Device(p)); }
  void Release(CPoint p) { QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, Device(p)); }
  void Click(CPoint p, bool shift = false) {
    Press(p, shift);
    Release(p);
  }
  void DoubleClick(CPoint p) {
    Click(p);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, Device(p));
    Release(p);
  }
  int UndoSteps() const { return doc.HistoryPosition(); }

  CWendrelDoc doc;
  std::unique_ptr<CWendrelView> view;
  std::function<int(QDialog&)> answer;
  int dialogsShown = 0;
  std::vector<QString> messages;
  QString info;
};
