#include "main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include "progress_bar.h"
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <cmath>
#include <vector>

#include "analysis_panel.h"
#include "frame_resources.h"
#include "keyboard_indicators.h"
#include "plot_panel.h"
#include "study_panel.h"
#include "texts_app.h"
#include "ui_text.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

QString CommandString(int id) {
  for (const auto& entry : app_text::kCommandStrings)
    if (entry.id == id) return Text(entry.text);
  return {};
}

// The first local file of a drag, or empty.
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

// Menus whose items can be highlighted while disabled, as the keyboard does
// it on the platform the program comes from: a letter that several items
// carry then steps over all of them, disabled or not, instead of sticking on
// a disabled first one, and Return runs the highlighted item only when it is
// enabled.
class CMenuStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
  // A highlighted disabled item shows its bar, with its text still grey, so
  // that the user sees where the letter has gone.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuItem && item && (item->state & State_Selected) &&
        !(item->state & State_Enabled)) {
      const QColor bar = item->palette.color(QPalette::Active, QPalette::Highlight);
      const QColor ink = item->palette.color(QPalette::Active, QPalette::HighlightedText);
      // Half way between the bar and the text of an enabled item: dimmed.
      const QColor grey((bar.red() + ink.red()) / 2, (bar.green() + ink.green()) / 2,
                        (bar.blue() + ink.blue()) / 2);
      painter->fillRect(item->rect, bar);
      QStyleOptionMenuItem plain = *item;
      plain.state &= ~State_Selected;
      plain.palette.setBrush(QPalette::Window, Qt::NoBrush);
      for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        plain.palette.setColor(QPalette::Disabled, role, grey);
      plain.palette.setColor(QPalette::Disabled, QPalette::Light, bar);
      QProxyStyle::drawControl(element, &plain, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

const Qt::KeyboardModifiers kAcceleratorModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

}  // namespace

CMainFrame::CMainFrame(CWendrelDoc& doc, CCmdTarget* app, QWidget* parent)
    : QMainWindow(parent), m_doc(doc) {
  setObjectName(QStringLiteral("mainFrame"));
  resize(kInitialFrameWidth, kInitialFrameHeight);
  setAcceptDrops(true);

  m_view = new CWendrelView(doc, this);
  setCentralWidget(m_view);
  m_router.SetTargets({m_view, &m_docCommands, this, app});
  m_doc.SetHost(this);

  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  CreatePanels();

  connect(m_view, &CWendrelView::messageText, this, &CMainFrame::ShowMessageText);
  // Command states follow what the document announces.
  for (auto signal : {&CWendrelDoc::structureChanged, &CWendrelDoc::selectionChanged,
                      &CWendrelDoc::historyChanged, &CWendrelDoc::settingsChanged,
                      &CWendrelDoc::zoomChanged, &CWendrelDoc::documentReset})
    connect(&m_doc, signal, this, &CMainFrame::UpdateCommandUI);
  connect(&m_doc, &CWendrelDoc::documentReset, this, &CMainFrame::UpdateTitle);
  connect(&m_doc, &CWendrelDoc::titleChanged, this, &CMainFrame::UpdateTitle);
  connect(&m_doc, &CWendrelDoc::computationStateChanged, this, &CMainFrame::ShowComputation);
  for (auto signal : {&CWendrelDoc::resultsChanged, &CWendrelDoc::documentReset})
    connect(&m_doc, signal, this, [this] { ShowComputation(m_doc.IsComputing()); });
  connect(&m_doc, &CWendrelDoc::computationProgress, this, [this](int done, int total) {
    m_progress->setMaximum(std::max(total, 1));
    m_progress->SetValueSoon(std::min(done, total));
  });
  // The commands a drag held back come free when it ends, also when the end
  // repaints nothing (a click on a node, a move).
  connect(m_view, &CWendrelView::dragStarted, this, &CMainFrame::UpdateCommandUI);
  connect(m_view, &CWendrelView::dragEnded, this, &CMainFrame::UpdateCommandUI);
  qApp->installEventFilter(this);

  UpdateTitle();
  UpdateCommandUI();
  UpdateIndicators();
  m_view->setFocus();
}

CMainFrame::~CMainFrame() {
  qApp->removeEventFilter(this);
  if (m_doc.Host() == this) m_doc.SetHost(nullptr);
  // The base class hides the panels as it closes the window, after this
  // frame's own members are gone: they must not call back into it then.
  m_analysisPanel->disconnect(this);
  m_plotPanel->disconnect(this);
  m_studyPanel->disconnect(this);
}

QAction* CMainFrame::GetAction(int id) const {
  auto it = m_actions.find(id);
  return it == m_actions.end() ? nullptr : it->second;
}

QMenu* CMainFrame::GetMenu(int index) const {
  return index >= 0 && index < m_menus.size() ? m_menus[index] : nullptr;
}

QAction* CMainFrame::MakeAction(int id, const QString& text) {
  if (QAction* existing = GetAction(id)) return existing;
  auto* action = new QAction(text, this);
  const QString strings = CommandString(id);
  const qsizetype split = strings.indexOf(QLatin1Char('\n'));
  action->setStatusTip(split < 0 ? strings : strings.left(split));
  if (split >= 0) action->setToolTip(strings.mid(split + 1));
  action->setData(id);
  action->setIconVisibleInMenu(false);
  connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
  m_actions[id] = action;
  return action;
}

void CMainFrame::CreateMenus() {
  auto* menuStyle = new CMenuStyle;
  menuStyle->setParent(this);
  std::vector<QMenu*> stack;
  for (const auto& entry : app_text::kMainMenu) {
    const QString text = Text(entry.text);
    switch (entry.kind) {
      case app_text::kMenuPopup:
        stack.assign(1, menuBar()->addMenu(text));
        m_menus.append(stack.back());
        break;
      case app_text::kMenuSubPopup:
        stack.push_back(stack.back()->addMenu(text));
        break;
      case app_text::kMenuEnd:
        stack.pop_back();
        break;
      case app_text::kMenuSeparator:
        stack.back()->addSeparator();
        break;
      case app_text::kMenuItem:
        stack.back()->addAction(MakeAction(entry.id, text));
        break;
      case app_text::kMenuRecentFiles:
        for (int i = 0; i < 4; ++i) {
          QAction* action = MakeAction(entry.id + i, text);
          action->setVisible(i == 0);
          m_recentActions.append(action);
          stack.back()->addAction(action);
        }
        break;
    }
    if (entry.kind == app_text::kMenuPopup || entry.kind == app_text::kMenuSubPopup) {
      stack.back()->setStyle(menuStyle);
      connect(stack.back(), &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
    }
  }
}

void CMainFrame::CreateToolBar() {
  m_toolBar = new QToolBar(Text(app_text::kToolBarTitle), this);
  m_toolBar->setObjectName(QStringLiteral("toolBar"));
  m_toolBar->setIconSize(QSize(16, 15));
  m_toolBar->setMovable(true);
  m_toolBar->setFloatable(true);
  m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
  m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (const ToolBarButton& button : kToolBarButtons) {
    if (!button.picture) {
      m_toolBar->addSeparator();
      continue;
    }
    QAction* action = MakeAction(button.id, QString());
    if (action->text().isEmpty()) action->setText(action->toolTip());
    action->setIcon(QIcon(QStringLiteral(":/toolbar/") + QLatin1String(button.picture)));
    m_toolBar->addAction(action);
  }
  addToolBar(Qt::TopToolBarArea, m_toolBar);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("statusBar"));
  const char* names[4] = {app_text::kIndicatorKana, app_text::kIndicatorCaps,
                          app_text::kIndicatorNum, app_text::kIndicatorScroll};
  for (int i = 0; i < 4; ++i) {
    auto* pane = new QLabel(bar);
    const QString name = Text(names[i]);
    // The object's name stays the same in every language.
    pane->setObjectName(QStringLiteral("indicator_") + QString::fromUtf8(names[i]));
    pane->setAccessibleName(name);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    // The pane keeps its width while blank, as the indicators always have.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(name) + 10);
    bar->addPermanentWidget(pane);
    m_indicators[i] = pane;
  }
  m_computingLabel = new QLabel(Text(app_text::kComputing), bar);
  m_computingLabel->setObjectName(QStringLiteral("computingLabel"));
  m_progress = new CProgressBar(bar);
  m_progress->setObjectName(QStringLiteral("computingProgress"));
  m_progress->setTextVisible(false);
  m_progress->setMaximumWidth(120);
  m_progress->setMaximumHeight(m_computingLabel->sizeHint().height());
  bar->insertPermanentWidget(0, m_computingLabel);
  bar->insertPermanentWidget(1, m_progress);
  m_computingLabel->hide();
  m_progress->hide();
  m_staleLabel = new QLabel(Text(app_text::kResultsStale), bar);
  m_staleLabel->setObjectName(QStringLiteral("staleResultsLabel"));
  m_staleLabel->setStyleSheet(QStringLiteral("color: #c00000"));
  bar->insertPermanentWidget(0, m_staleLabel);
  m_staleLabel->hide();
  // A prompt that goes (a menu closed, the pointer off a button) leaves the
  // idle text; an info line that is empty (one comment selected) stays empty.
  connect(bar, &QStatusBar::messageChanged, this, [this](const QString& text) {
    if (text.isEmpty() && !m_showingInfo) ShowMessageText(Text(app_text::kReady));
  });
  ShowMessageText(Text(app_text::kReady));
}

void CMainFrame::CreatePanels() {
  // Hidden until the View menu shows it; a hidden panel computes nothing.
  m_analysisPanel = new CAnalysisPanel(m_doc, this);
  addDockWidget(Qt::BottomDockWidgetArea, m_analysisPanel);
  m_analysisPanel->hide();
  connect(m_analysisPanel, &QDockWidget::visibilityChanged, this, &CMainFrame::UpdateCommandUI);
  connect(m_view, &CWendrelView::analysisTargetChosen, this, [this](NodeHandle state) {
    m_analysisPanel->show();
    m_analysisPanel->raise();
    m_analysisPanel->SetTarget(state);
  });
  // Hidden, the plot computes nothing either.
  m_plotPanel = new CPlotPanel(m_doc, this);
  addDockWidget(Qt::BottomDockWidgetArea, m_plotPanel);
  m_plotPanel->hide();
  connect(m_plotPanel, &QDockWidget::visibilityChanged, this, &CMainFrame::UpdateCommandUI);
  // Nor does the study while hidden.
  m_studyPanel = new CStudyPanel(m_doc, this);
  addDockWidget(Qt::BottomDockWidgetArea, m_studyPanel);
  m_studyPanel->hide();
  connect(m_studyPanel, &QDockWidget::visibilityChanged, this, &CMainFrame::UpdateCommandUI);
}

void CMainFrame::ShowMessageText(const QString& text) {
  m_showingInfo = true;
  statusBar()->showMessage(text);
  m_showingInfo = false;
}

void CMainFrame::ShowReadProgress(double part) {
  if (part < 0) {
    ShowComputation(m_doc.IsComputing());
    return;
  }
  m_computingLabel->setText(Text(app_text::kReading));
  m_computingLabel->show();
  m_progress->show();
  if (std::isnan(part)) {
    m_progress->setRange(0, 0);
    return;
  }
  m_progress->setRange(0, 1000);
  m_progress->SetValueSoon(static_cast<int>(part * 1000));
}

void CMainFrame::ShowComputation(bool computing) {
  m_computingLabel->setText(Text(app_text::kComputing));
  m_computingLabel->setVisible(computing);
  m_progress->setVisible(computing);
  // Stopped before its end: what the labels show is of before the change.
  m_staleLabel->setVisible(!computing && !m_doc.ResultsCurrent());
  if (computing) {
    m_progress->setMaximum(std::max(m_doc.ComputationSteps(), 1));
    m_progress->SetValueSoon(m_doc.ComputationProgress());
  }
}

void CMainFrame::UpdateIndicators() {
  const std::optional<KeyboardLocks> locks = ReadKeyboardLocks();
  const bool on[4] = {locks && locks->kana, locks && locks->caps, locks && locks->num,
                      locks && locks->scroll};
  for (int i = 0; i < 4; ++i)
    m_indicators[i]->setText(on[i] ? m_indicators[i]->accessibleName() : QString());
}

bool CMainFrame::ExecuteCommand(int id) {
  const bool done = m_router.Execute(id);
  UpdateCommandUI();
  if (m_commandObserver) m_commandObserver(id, done);
  return done;
}

void CMainFrame::UpdateCommandUI() {
  for (const auto& [id, action] : m_actions) {
    const CCmdUI ui = m_router.Update(id);
    action->setEnabled(ui.enabled);
    // Only a checked item is checkable: an unchecked one shows no empty box
    // in the menu, and its button is drawn raised.
    action->setCheckable(ui.checked);
    action->setChecked(ui.checked);
  }
}

void CMainFrame::SetRecentFileNames(const QStringList& names) {
  for (int i = 0; i < m_recentActions.size(); ++i) {
    QAction* action = m_recentActions[i];
    if (i < names.size()) {
      QString name = names[i];
      name.replace(QLatin1Char('&'), QStringLiteral("&&"));
      action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
      action->setVisible(true);
    } else {
      action->setText(Text(app_text::kRecentPlaceholder));
      action->setVisible(i == 0);
    }
  }
  UpdateCommandUI();
}

void CMainFrame::UpdateTitle() {
  setWindowTitle(Text(app_text::kTitleFormat).arg(m_doc.GetTitle()));
}

CRect CMainFrame::GetMainWindowRect() const {
  const QRect r = frameGeometry();
  return CRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CMainFrame::ResizeMainWindow(int width, int height) {
  // The rectangle in a file is the outer one; Qt sizes the inside.
  const QSize frameExtra = frameGeometry().size() - geometry().size();
  QSize size(width - frameExtra.width(), height - frameExtra.height());
  // A rectangle smaller than the window can be (the zeros a file written
  // without a window holds, or a corrupt one) keeps the window as it is
  // rather than shrinking it to nothing usable.
  const QSize smallest = minimumSizeHint().expandedTo(minimumSize()).expandedTo(QSize(100, 100));
  if (size.width() < smallest.width() || size.height() < smallest.height()) return;
  // Nor may it outgrow the screen.
  if (const QScreen* screen = this->screen())
    size = size.boundedTo(screen->availableGeometry().size());
  resize(size);
}

bool CMainFrame::OnCommand(int id) {
  switch (id) {
    case ID_VIEW_TOOLBAR:
      m_toolBar->setVisible(m_toolBar->isHidden());
      return true;
    case ID_VIEW_STATUS_BAR:
      statusBar()->setVisible(statusBar()->isHidden());
      return true;
    case ID_VIEW_ANALYSIS:
      m_analysisPanel->setVisible(m_analysisPanel->isHidden());
      return true;
    case ID_VIEW_PLOT:
      m_plotPanel->setVisible(m_plotPanel->isHidden());
      return true;
    case ID_VIEW_STUDY:
      m_studyPanel->setVisible(m_studyPanel->isHidden());
      return true;
    default:
      return false;
  }
}

bool CMainFrame::OnUpdateCommand(int id, CCmdUI& ui) {
  switch (id) {
    case ID_VIEW_TOOLBAR:
      ui.checked = !m_toolBar->isHidden();
      return true;
    case ID_VIEW_STATUS_BAR:
      ui.checked = !statusBar()->isHidden();
      return true;
    case ID_VIEW_ANALYSIS:
      ui.checked = !m_analysisPanel->isHidden();
      return true;
    case ID_VIEW_PLOT:
      ui.checked = !m_plotPanel->isHidden();
      return true;
    case ID_VIEW_STUDY:
      ui.checked = !m_studyPanel->isHidden();
      return true;
    default:
      return false;
  }
}

bool CMainFrame::TranslateAccelerator(QObject* receiver, const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & kAcceleratorModifiers;
  const bool inView = receiver == m_view || m_view->isAncestorOf(qobject_cast<QWidget*>(receiver));
  for (const Accelerator& accel : kAccelerators) {
    if (accel.character != 0) {
      if (modifiers & ~Qt::ShiftModifier) continue;
      if (key.text() != QString(QLatin1Char(accel.character))) continue;
    } else if (key.key() != accel.key || modifiers != accel.modifiers) {
      continue;
    }
    if (accel.onlyInView && !inView) continue;
    // While the mouse button holds a drag, no accelerator applies: the key
    // is taken and dropped, so that Tab neither changes the mode under a new
    // arc nor moves the focus.
    if (!m_view->IsDragging()) ExecuteCommand(accel.id);
    return true;  // a disabled command still takes its key
  }
  return false;
}

bool CMainFrame::StopRuns() {
  const bool any = m_doc.IsComputing() || m_plotPanel->IsComputing() ||
                   m_analysisPanel->Runner().IsRunning() || m_studyPanel->IsComputing();
  m_doc.CancelComputation();
  m_plotPanel->StopRun();
  m_analysisPanel->StopRun();
  m_studyPanel->StopRun();
  return any;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget || widget->window() != this) break;
      UpdateIndicators();
      if (event->type() != QEvent::KeyPress) break;
      auto& key = static_cast<QKeyEvent&>(*event);
      // Esc stops every computation under way: the labels', the plot's,
      // the analysis' and the study's; each keeps what it shows, marked as
      // stale.
      if (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier && StopRuns())
        return true;
      if (TranslateAccelerator(watched, key)) return true;
      break;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (m_closeQuery && !m_closeQuery()) {
    event->ignore();
    return;
  }
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  activateWindow();
  if (m_dropHandler) m_dropHandler(path);
}

void CMainFrame::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) UpdateIndicators();
  QMainWindow::changeEvent(event);
}
