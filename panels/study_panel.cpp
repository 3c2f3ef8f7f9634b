/*
 * Lets the user define a study over one or two arc variables, computes it in the background and
 * shows its points as curves or as a heat map. A change to the definition goes through Invalidate,
 * which cancels the run and starts a zero-length timer; Refresh then reads the fields, has
 * Study::Prepare check them and starts the job, and Arrived takes over the result. m_runStudy is
 * the run still wanted, while m_shownStudy and m_points belong together and are set and dropped as
 * a pair. A shown point can be written into the document's options, and the picture or the numbers
 * can be saved.
 */
#include "study_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QSvgGenerator>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include "analysis_table_model.h"
#include "file_access.h"
#include "network.h"
#include "node_kind.h"
#include "plot_chart.h"
#include "plot_image_dialog.h"
#include "study_csv.h"
#include "study_heat_map.h"
#include "texts_doc.h"
#include "texts_plot.h"
#include "texts_study.h"
#include "tied_expressions.h"
#include "ui_text.h"
#include "wendrel_doc.h"

namespace {

// The reason goes in brackets after the general message; callers that know none pass an empty
// string.
QString CannotSave(const QString& reason) {
  QString message = Text(TEXT_DOC_CANNOT_SAVE);
  if (!reason.isEmpty()) message += QStringLiteral(" (%1)").arg(reason);
  return message;
}

// A field marked as wrong keeps its look otherwise: only a red frame.
constexpr const char* kMarkedStyle = "border: 2px solid #d00000;";
// The pause in typing the expressions after which they are read.
constexpr int kTypingPause = 400;
// Curves of at most this many points show each as a dot.
constexpr size_t kDottedPoints = 201;

// The chart's view: a double-click goes to the panel.
class StudyChartView : public QChartView {
 public:
  StudyChartView(QChart* chart, std::function<void(QPointF)> doubleClicked)
      : QChartView(chart), m_doubleClicked(std::move(doubleClicked)) {}

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // The position is handed on in the view's own coordinates, which PointAtChartPosition expects
    // and converts. The base class does not get the event.
    m_doubleClicked(event->position());
    event->accept();
  }

 private:
  std::function<void(QPointF)> m_doubleClicked;
};

// A new measure needs a case here and an entry in Measures(); without the latter it never appears
// in the box.
const char* MeasureText(StudyMeasure m) {
  switch (m) {
    case StudyMeasure::Probability:
      return study_text::kMeasureProbability;
    case StudyMeasure::Time:
      return study_text::kMeasureTime;
    case StudyMeasure::Stationary:
      return study_text::kMeasureStationary;
    case StudyMeasure::Limit:
      return study_text::kMeasureLimit;
    case StudyMeasure::Absorption:
      return study_text::kMeasureAbsorption;
    case StudyMeasure::StepsToAbsorption:
      return study_text::kMeasureSteps;
    case StudyMeasure::HittingProbability:
      return study_text::kMeasureHitting;
    case StudyMeasure::PassageTime:
      return study_text::kMeasurePassage;
  }
  return "";
}

// The variables text with `name`'s value replaced, or appended when the
// text lacks it; the rest of the text as it was.
std::string WithValue(const std::string& text, const std::string& name, double value) {
  const std::string number = NumberText(value);
  // The text is read as pairs of name and value parted by white space, so a value that happens to
  // equal the name is not mistaken for it. For "a 0.1 b 0.2" and the name b, the first pass skips
  // the pair a 0.1 and the second finds the value at offset 8.
  size_t pos = 0;
  while (pos < text.size()) {
    const auto space = [&](size_t i) {
      return i < text.size() && std::isspace(static_cast<unsigned char>(text[i]));
    };
    while (space(pos)) ++pos;
    const size_t nameStart = pos;
    while (pos < text.size() && !space(pos)) ++pos;
    const std::string_view token(text.data() + nameStart, pos - nameStart);
    while (space(pos)) ++pos;
    const size_t valueStart = pos;
    while (pos < text.size() && !space(pos)) ++pos;
    // Only the characters of the value are exchanged, which keeps the user's spacing and line
    // breaks. The first pair with this name is the one changed.
    if (token == name && valueStart < pos)
      return text.substr(0, valueStart) + number + text.substr(pos);
  }
  std::string out = text;
  // The new pair gets a line of its own; a text already ending in a line break needs no second
  // one.
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out + name + ' ' + number + "\r\n";
}

}  // namespace

const std::vector<StudyMeasure>& CStudyPanel::Measures() {
  // This order is also the order of the entries in the measure box. The box's index is used
  // directly as an index into this list, so both must be filled from here.
  static const std::vector<StudyMeasure> measures = {
      StudyMeasure::Probability,        StudyMeasure::Time,
      StudyMeasure::Stationary,         StudyMeasure::Limit,
      StudyMeasure::Absorption,         StudyMeasure::StepsToAbsorption,
      StudyMeasure::HittingProbability, StudyMeasure::PassageTime};
  return measures;
}

CStudyPanel::CStudyPanel(CWendrelDoc& doc, QWidget* parent)
    : QDockWidget(Text(study_text::kTitle), parent), m_doc(doc) {
  setObjectName(QStringLiteral("studyPanel"));
  BuildWidgets();
  // This fills the variable boxes, so the widgets must have been built before.
  RefreshVariables();

  // A single-shot timer of length 0 fires once control is back in the event loop. Several changes
  // in a row, such as two signals from one edit of the document, thus lead to one Refresh.
  m_refreshTimer.setSingleShot(true);
  m_refreshTimer.setInterval(0);
  connect(&m_refreshTimer, &QTimer::timeout, this, &CStudyPanel::Refresh);
  connect(&m_job, &CBackgroundJob::runningChanged, this, &CStudyPanel::UpdateStatus);
  connect(&m_job, &CBackgroundJob::progressTick, this, &CStudyPanel::UpdateStatus);
  // What the points depend on: the chain, its names and the options.
  for (auto signal : {&CWendrelDoc::structureChanged, &CWendrelDoc::valuesChanged,
                      &CWendrelDoc::settingsChanged, &CWendrelDoc::documentReset})
    connect(&m_doc, signal, this, [this] {
      RefreshVariables();
      Invalidate();
    });
  // This handler is connected after the one above and so runs after it: the old run is already
  // cancelled when the shown points go.
  connect(&m_doc, &CWendrelDoc::documentReset, this, [this] {
    // The points of another file are of no use even for a moment.
    m_points.reset();
    m_shownStudy.reset();
    ShowResults();
  });
}

CStudyPanel::~CStudyPanel() = default;

void CStudyPanel::BuildWidgets() {
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(3);

  auto* ranges = new QGridLayout;
  // Row 0 is the first variable, which is always swept, and row 1 the optional second. The same
  // index is used for m_range wherever the rows are read.
  for (int k = 0; k < 2; ++k) {
    RangeRow& r = m_range[k];
    r.variable = new QComboBox(body);
    r.variable->setObjectName(QStringLiteral("studyVariable%1").arg(k));
    r.variable->setMinimumContentsLength(6);
    r.from = new QLineEdit(QStringLiteral("0"), body);
    r.from->setObjectName(QStringLiteral("studyFrom%1").arg(k));
    r.to = new QLineEdit(QStringLiteral("1"), body);
    r.to->setObjectName(QStringLiteral("studyTo%1").arg(k));
    r.points = new QSpinBox(body);
    r.points->setObjectName(QStringLiteral("studyPoints%1").arg(k));
    // Beyond the limits the study itself says what they are.
    r.points->setRange(0, 100000);
    // The value must follow the range: a spin box starts with a maximum of 99 and would cut 101
    // down to it. With both variables in use the defaults give 101 * 51 = 5151 points.
    r.points->setValue(k == 0 ? 101 : 51);
    ranges->addWidget(new QLabel(Text(study_text::kVariable).arg(k + 1), body), k, 0);
    ranges->addWidget(r.variable, k, 1);
    ranges->addWidget(r.from, k, 2);
    ranges->addWidget(new QLabel(Text(study_text::kFrom), body), k, 3);
    ranges->addWidget(r.to, k, 4);
    ranges->addWidget(new QLabel(Text(study_text::kTo), body), k, 5);
    ranges->addWidget(r.points, k, 6);
    ranges->addWidget(new QLabel(Text(study_text::kPoints), body), k, 7);
    connect(r.variable, &QComboBox::currentIndexChanged, this, &CStudyPanel::Invalidate);
    // editingFinished rather than textChanged, so that half-typed numbers neither start a run nor
    // get marked as wrong.
    connect(r.from, &QLineEdit::editingFinished, this, &CStudyPanel::Invalidate);
    connect(r.to, &QLineEdit::editingFinished, this, &CStudyPanel::Invalidate);
    connect(r.points, &QSpinBox::valueChanged, this, &CStudyPanel::Invalidate);
  }
  m_logSpacing = new QCheckBox(Text(study_text::kLogSpacing), body);
  m_logSpacing->setObjectName(QStringLiteral("studyLogSpacing"));
  ranges->addWidget(m_logSpacing, 0, 8);
  connect(m_logSpacing, &QCheckBox::toggled, this, &CStudyPanel::Invalidate);
  layout->addLayout(ranges);

  layout->addWidget(new QLabel(Text(study_text::kTied), body));
  m_tied = new QPlainTextEdit(body);
  m_tied->setObjectName(QStringLiteral("studyTied"));
  m_tied->setTabChangesFocus(true);
  m_tied->setFixedHeight(m_tied->fontMetrics().height() * 2 + 10);
  layout->addWidget(m_tied);
  m_typing.setSingleShot(true);
  m_typing.setInterval(kTypingPause);
  connect(&m_typing, &QTimer::timeout, this, &CStudyPanel::Invalidate);
  // A plain text edit has no signal for the end of editing. Each change restarts the timer
  // instead, and the text is read once typing has paused for its interval.
  connect(m_tied, &QPlainTextEdit::textChanged, this, [this] {
    if (!m_filling) m_typing.start();
  });

  auto* measureRow = new QHBoxLayout;
  measureRow->addWidget(new QLabel(Text(study_text::kMeasure), body));
  m_measure = new QComboBox(body);
  m_measure->setObjectName(QStringLiteral("studyMeasure"));
  for (StudyMeasure m : Measures()) m_measure->addItem(Text(MeasureText(m)));
  measureRow->addWidget(m_measure);
  measureRow->addWidget(new QLabel(Text(study_text::kSteps), body));
  m_steps = new QSpinBox(body);
  m_steps->setObjectName(QStringLiteral("studySteps"));
  // Set before the value for the same reason as with the points: the default maximum would cut off
  // a larger number of iterations.
  m_steps->setRange(0, kMaxSteps);
  // The document's number of iterations is only the starting value; the field is not tied to it
  // afterwards.
  m_steps->setValue(m_doc.Settings().m_iterations);
  measureRow->addWidget(m_steps);
  measureRow->addStretch(1);
  layout->addLayout(measureRow);
  connect(m_measure, &QComboBox::currentIndexChanged, this, [this] {
    UpdateMeasureFields();
    Invalidate();
  });
  connect(m_steps, &QSpinBox::valueChanged, this, &CStudyPanel::Invalidate);

  auto* statesRow = new QHBoxLayout;
  statesRow->addWidget(new QLabel(Text(study_text::kStates), body));
  m_states = new QLineEdit(body);
  m_states->setObjectName(QStringLiteral("studyStates"));
  statesRow->addWidget(m_states, 1);
  m_statesFromSelection = new QPushButton(Text(study_text::kFromSelection), body);
  m_statesFromSelection->setObjectName(QStringLiteral("studyStatesFromSelection"));
  statesRow->addWidget(m_statesFromSelection);
  layout->addLayout(statesRow);
  connect(m_states, &QLineEdit::editingFinished, this, &CStudyPanel::Invalidate);
  // The selected states by name, in the order of the node list.
  const auto selectedNames = [this] {
    QStringList names;
    // Walking the network outside and the selection inside gives the node list's order, whatever
    // order the nodes were selected in. Nodes are compared by address, and those that are not
    // states are left out.
    for (const NodeEntry& e : m_doc.GetNetwork().Nodes())
      for (NodeHandle n : m_doc.SelectedNodes())
        if (&*n == &e && IsStateKind(e.m_node.m_kind))
          names << QString::fromStdString(e.m_node.m_name);
    return names;
  };
  connect(m_statesFromSelection, &QPushButton::clicked, this, [this, selectedNames] {
    m_states->setText(selectedNames().join(QStringLiteral(", ")));
    // Setting the text from code does not emit editingFinished, so the change has to be reported
    // here.
    Invalidate();
  });

  auto* targetRow = new QHBoxLayout;
  m_targetLabel = new QLabel(Text(study_text::kTarget), body);
  targetRow->addWidget(m_targetLabel);
  m_target = new QLineEdit(body);
  m_target->setObjectName(QStringLiteral("studyTarget"));
  targetRow->addWidget(m_target, 1);
  m_targetFromSelection = new QPushButton(Text(study_text::kFromSelection), body);
  m_targetFromSelection->setObjectName(QStringLiteral("studyTargetFromSelection"));
  targetRow->addWidget(m_targetFromSelection);
  layout->addLayout(targetRow);
  connect(m_target, &QLineEdit::editingFinished, this, &CStudyPanel::Invalidate);
  connect(m_targetFromSelection, &QPushButton::clicked, this, [this, selectedNames] {
    const QStringList names = selectedNames();
    // The target is a single state; with none or several selected the click leaves the field as it
    // was.
    if (names.size() != 1) return;
    m_target->setText(names.front());
    Invalidate();
  });

  // How the points are shown, and the run's button, beside the measure.
  QHBoxLayout* viewRow = measureRow;
  // The two widgets that follow change only the presentation. They are therefore connected to the
  // drawing methods and not to Invalidate, which would throw away the run.
  m_logAxes = new QCheckBox(Text(study_text::kLogAxes), body);
  m_logAxes->setObjectName(QStringLiteral("studyLogAxes"));
  viewRow->addWidget(m_logAxes);
  viewRow->addWidget(new QLabel(Text(study_text::kShownState), body));
  m_shownState = new QComboBox(body);
  m_shownState->setObjectName(QStringLiteral("studyShownState"));
  viewRow->addWidget(m_shownState);
  m_cancel = new QPushButton(Text(study_text::kCancel), body);
  m_cancel->setObjectName(QStringLiteral("studyCancel"));
  m_cancel->setEnabled(false);
  viewRow->addWidget(m_cancel);
  // Showing differently needs no new run.
  connect(m_logAxes, &QCheckBox::toggled, this, &CStudyPanel::ShowResults);
  connect(m_shownState, &QComboBox::currentIndexChanged, this, [this] {
    // Arrived refills this box and draws by itself afterwards; without the test each step of the
    // refill would redraw the map.
    if (!m_filling) ShowHeatMap();
  });
  connect(m_cancel, &QPushButton::clicked, this, &CStudyPanel::StopRun);

  m_chart = new QChart;
  m_chart->legend()->setAlignment(Qt::AlignRight);
  // The view takes ownership of the chart, and the panel keeps m_chart only to fill it.
  m_view = new StudyChartView(m_chart, [this](QPointF pos) {
    const int64_t point = PointAtChartPosition(pos);
    if (point >= 0) ApplyPoint(point);
  });
  m_view->setObjectName(QStringLiteral("studyChart"));
  m_view->setRenderHint(QPainter::Antialiasing);
  m_view->setMinimumSize(240, 160);
  m_view->setMouseTracking(true);
  m_heatMap = new CStudyHeatMap(body);
  m_heatMap->setObjectName(QStringLiteral("studyHeatMap"));
  connect(m_heatMap, &CStudyHeatMap::pointDoubleClicked, this,
          [this](qint64 point) { ApplyPoint(point); });
  m_pictures = new QStackedWidget(body);
  m_pictures->addWidget(m_view);
  m_pictures->addWidget(m_heatMap);
  layout->addWidget(m_pictures, 1);
  // Both pictures share one menu. Each passes itself along, because the position in the signal is
  // relative to the widget that sent it.
  for (QWidget* picture : {static_cast<QWidget*>(m_view), static_cast<QWidget*>(m_heatMap)}) {
    picture->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picture, &QWidget::customContextMenuRequested, this,
            [this, picture](const QPoint& at) { ShowContextMenu(picture, at); });
  }

  m_status = new QLabel(body);
  m_status->setObjectName(QStringLiteral("studyStatus"));
  m_status->setWordWrap(true);
  m_status->hide();
  layout->addWidget(m_status);
  setWidget(body);
  // Filling the measure box happened before its signal was connected, so the dependent fields are
  // brought into line once by hand.
  UpdateMeasureFields();
}

void CStudyPanel::SetPrompts(SaveNamePrompt askName, ErrorSink showError) {
  m_askName = std::move(askName);
  m_showError = std::move(showError);
}

void CStudyPanel::SetMeasure(StudyMeasure measure) {
  const auto& all = Measures();
  // A changed index emits the box's signal, which updates the dependent fields and starts a new
  // run. Setting the measure already chosen does nothing.
  m_measure->setCurrentIndex(
      static_cast<int>(std::find(all.begin(), all.end(), measure) - all.begin()));
}

void CStudyPanel::UpdateMeasureFields() {
  // An index of -1, meaning no choice, is read as the first measure.
  const StudyMeasure m = Measures()[static_cast<size_t>(std::max(m_measure->currentIndex(), 0))];
  const bool target = NeedsTarget(m) || m == StudyMeasure::Absorption;
  // One field serves two purposes: for absorption it names the closed state, for the other
  // measures that use it the target. ReadDefinition makes the same distinction.
  m_targetLabel->setText(
      Text(m == StudyMeasure::Absorption ? study_text::kClosedState : study_text::kTarget));
  m_target->setEnabled(target);
  m_targetFromSelection->setEnabled(target);
  m_steps->setEnabled(m == StudyMeasure::Probability || m == StudyMeasure::Time);
}

void CStudyPanel::RefreshVariables() {
  // The set drops repeated names and sorts them: arcs with b, a and b again give the entries a and
  // b.
  std::set<std::string> names;
  for (const ArcEntry& e : m_doc.GetNetwork().Arcs())
    if (!e.m_arc.m_var.empty()) names.insert(e.m_arc.m_var);
  // Clearing and filling a box emits currentIndexChanged, which leads to Invalidate. The flag
  // makes those calls return at once; the handler of the document's signals calls Invalidate
  // itself afterwards.
  m_filling = true;
  for (int k = 0; k < 2; ++k) {
    QComboBox* box = m_range[k].variable;
    const QString chosen = box->currentText();
    QStringList items;
    // The entry for no variable is always at index 0 of the second box, and ReadDefinition relies
    // on that place rather than on its text.
    if (k == 1) items << Text(study_text::kNoVariable);
    for (const std::string& n : names) items << QString::fromStdString(n);
    // A box whose entries would stay the same is left alone, so an edit that adds or removes no
    // variable does not disturb it.
    bool same = box->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = box->itemText(i) == items[i];
    if (same) continue;
    box->clear();
    box->addItems(items);
    // The choice is kept by name, since its index may have moved. A name that has vanished gives
    // way to the first entry; a box without entries stays at -1, which ReadDefinition reports.
    const int at = box->findText(chosen);
    box->setCurrentIndex(at >= 0 ? at : 0);
  }
  m_filling = false;
}

// ---------------------------------------------------------------------------
// Runs

void CStudyPanel::showEvent(QShowEvent* event) {
  QDockWidget::showEvent(event);
  // Changes made while the panel was hidden have only set m_stale; the computation they call for
  // starts here.
  if (m_stale) m_refreshTimer.start();
}

void CStudyPanel::hideEvent(QHideEvent* event) {
  QDockWidget::hideEvent(event);
  // Nobody looks: a run under way goes, and the next showing starts again.
  if (m_job.IsRunning() || m_refreshTimer.isActive()) {
    m_refreshTimer.stop();
    m_job.Cancel();
    // Dropping the wanted study makes Arrived ignore a result that was already on its way when the
    // job was cancelled.
    m_runStudy.reset();
    m_stale = true;
  }
}

void CStudyPanel::keyPressEvent(QKeyEvent* event) {
  // Escape is taken only while there is something to stop. Otherwise it goes on to the base class,
  // so its usual meaning is not lost.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      (m_job.IsRunning() || m_refreshTimer.isActive())) {
    StopRun();
    event->accept();
    return;
  }
  QDockWidget::keyPressEvent(event);
}

void CStudyPanel::StopRun() {
  if (!m_job.IsRunning() && !m_refreshTimer.isActive()) return;
  m_refreshTimer.stop();
  m_job.Cancel();
  m_runStudy.reset();
  // The picture stays, but it no longer counts as up to date. m_stopped makes the status say so
  // until Invalidate clears it with the next change.
  m_stale = true;
  m_stopped = true;
  UpdateStatus();
}

void CStudyPanel::Invalidate() {
  if (m_filling) return;
  // A pending pause in typing is covered by this call, which leads to all fields being read; left
  // running, the timer would cancel the new run and start it again.
  m_typing.stop();
  m_stale = true;
  m_stopped = false;
  m_job.Cancel();
  // Cancelling alone is not enough, because a finished result may still be delivered. Arrived
  // compares against this pointer and drops whatever does not match.
  m_runStudy.reset();
  // Starting an active timer restarts it, so repeated calls still give one Refresh. A hidden panel
  // waits for showEvent.
  if (isVisible()) m_refreshTimer.start();
  UpdateStatus();
}

// Reads the fields in order and stops at the first that cannot be read. It then returns nothing
// and fills in the fault with the fields to mark and the message; on success the fault is not
// touched. Only the form of the input is checked here, its meaning is left to Study::Prepare.
std::optional<StudyDefinition> CStudyPanel::ReadDefinition(Fault* fault) const {
  StudyDefinition d;
  for (int k = 0; k < 2; ++k) {
    const RangeRow& r = m_range[k];
    // Index 0 is the entry for no variable and -1 an empty box; both mean a study over one
    // variable.
    if (k == 1 && r.variable->currentIndex() <= 0) break;
    if (r.variable->currentIndex() < 0) {
      *fault = {{r.variable}, Text(study_text::kNoArcVariable)};
      return std::nullopt;
    }
    StudyRange range;
    range.variable = r.variable->currentText().toStdString();
    for (auto [edit, value] : {std::pair{r.from, &range.from}, std::pair{r.to, &range.to}}) {
      const std::optional<double> v = ParseNumber(edit->text().trimmed().toStdString());
      if (!v) {
        *fault = {{edit}, Text(study_text::kBadNumber).arg(edit->text())};
        return std::nullopt;
      }
      *value = *v;
    }
    range.points = r.points->value();
    d.ranges.push_back(range);
  }
  d.logarithmic = m_logSpacing->isChecked();
  const QStringList lines = m_tied->toPlainText().split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty()) continue;
    // The first equals sign parts the line: "q = 1 - p" gives the variable q and the expression "1
    // - p". Lines without a sign, or with nothing on one side of it, are refused, while blank
    // lines were skipped above.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || line.left(eq).trimmed().isEmpty() || line.mid(eq + 1).trimmed().isEmpty()) {
      *fault = {{m_tied}, Text(study_text::kBadTiedLine).arg(line.trimmed())};
      return std::nullopt;
    }
    d.tied.push_back(
        {line.left(eq).trimmed().toStdString(), line.mid(eq + 1).trimmed().toStdString()});
  }
  d.measure = Measures()[static_cast<size_t>(std::max(m_measure->currentIndex(), 0))];
  // Empty parts are passed over, so "A, , B" gives A and B, and a comma at the end does no harm.
  for (const QString& name : m_states->text().split(QLatin1Char(',')))
    if (!name.trimmed().isEmpty()) d.states.push_back(name.trimmed().toStdString());
  // Text left in the field from another measure is not read when the chosen one has no use for it,
  // so it cannot cause a fault while the field is disabled.
  if (d.measure == StudyMeasure::Absorption)
    d.closedState = m_target->text().trimmed().toStdString();
  else if (NeedsTarget(d.measure))
    d.target = m_target->text().trimmed().toStdString();
  d.steps = m_steps->value();
  return d;
}

std::vector<QWidget*> CStudyPanel::FieldsOf(const StudyProblem& problem) const {
  switch (problem.field) {
    case StudyProblem::Range: {
      // The clamp keeps an index outside the two rows from reading past them.
      const RangeRow& r = m_range[std::clamp(problem.index, 0, 1)];
      return {r.variable, r.from, r.to, r.points};
    }
    case StudyProblem::Tied:
      return {m_tied};
    case StudyProblem::Measure:
      // The target field is marked along with the measure, since the two are chosen together.
      return {m_measure, m_target};
    case StudyProblem::States:
      return {m_states};
    case StudyProblem::Target:
      return {m_target};
    case StudyProblem::Steps:
      return {m_steps};
  }
  return {};
}

void CStudyPanel::ClearMarks() {
  for (QWidget* w : m_marked) w->setStyleSheet(QString());
  m_marked.clear();
  m_fault.clear();
}

void CStudyPanel::ShowFault(const Fault& fault) {
  // The old list is overwritten, so ClearMarks must have run before; otherwise the fields marked
  // earlier would keep their red frames for good.
  m_marked = fault.fields;
  for (QWidget* w : m_marked) w->setStyleSheet(QString::fromUtf8(kMarkedStyle));
  // Set before ShowResults, whose closing UpdateStatus puts the message on show.
  m_fault = fault.message;
  // What was shown is of another definition: it goes.
  m_points.reset();
  m_shownStudy.reset();
  ShowResults();
}

std::vector<QWidget*> CStudyPanel::MarkedFields() const {
  return m_marked;
}

void CStudyPanel::Refresh() {
  if (!isVisible()) return;  // the next showing refreshes
  // Frames, message and note belong to the previous attempt and go before the fields are read
  // again. If the fault persists, ShowFault sets them anew.
  ClearMarks();
  m_note.clear();
  m_stale = false;
  Fault fault;
  const std::optional<StudyDefinition> definition = ReadDefinition(&fault);
  if (!definition) {
    ShowFault(fault);
    UpdateStatus();
    return;
  }
  // Gives either a study ready to run or a problem naming the field at fault. Both kinds of error,
  // from reading and from this check, end in ShowFault.
  auto prepared = Study::Prepare(m_doc.GetNetwork(), m_doc.Settings().m_variables, *definition);
  if (const StudyProblem* problem = std::get_if<StudyProblem>(&prepared)) {
    ShowFault({FieldsOf(*problem), QString::fromStdString(problem->message)});
    UpdateStatus();
    return;
  }
  // The study is constant and shared: the job's closures hold it as long as they need it, even
  // after the panel has let go of it.
  auto study = std::make_shared<const Study>(std::move(std::get<Study>(prepared)));
  // Assigned before the job starts, so that its result finds its own study here when it arrives.
  m_runStudy = study;
  m_job.Start([this, study](CJobControl& control) -> std::function<void()> {
    StudyControl c;
    c.cancel = control.CancelFlag();
    c.progress = [&control](int64_t done, int64_t total) {
      // A total of 0 counts as complete, which avoids dividing by it.
      control.SetProgress(total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
    };
    std::optional<std::vector<StudyPoint>> points = study->Run(c);
    // A run that gives no points, as when it is cancelled, hands back an empty function, and so
    // nothing is shown for it.
    if (!points) return {};
    auto shared = std::make_shared<const std::vector<StudyPoint>>(std::move(*points));
    // The work itself touches no widget; it returns the call of Arrived as a closure for the job
    // to deliver. The study goes along as the mark of the run.
    return [this, study, shared] { Arrived(study, shared); };
  });
  UpdateStatus();
}

void CStudyPanel::Arrived(std::shared_ptr<const Study> study,
                          std::shared_ptr<const std::vector<StudyPoint>> points) {
  // The same pointer means the same run. A cancelled or replaced run no longer matches, even if
  // its definition was equal, and its points are dropped.
  if (study != m_runStudy) return;
  m_runStudy.reset();
  m_shownStudy = std::move(study);
  m_points = std::move(points);
  m_filling = true;
  // The state on show is remembered by name, as the new study may list other states or another
  // order. The first state takes its place when it is gone.
  const QString shown = m_shownState->currentText();
  m_shownState->clear();
  for (const std::string& name : m_shownStudy->StateNames())
    m_shownState->addItem(QString::fromStdString(name));
  const int at = m_shownState->findText(shown);
  m_shownState->setCurrentIndex(at >= 0 ? at : 0);
  m_filling = false;
  ShowResults();
  UpdateStatus();
}

// ---------------------------------------------------------------------------
// Showing

double CStudyPanel::CurrentValue(const std::string& name) const {
  return LookupVariable(m_doc.Settings().m_variables, name);
}

void CStudyPanel::ShowResults() {
  // Without a study this is false, so the empty chart is shown and not the heat map.
  const bool twoD = m_shownStudy && m_shownStudy->Definition().ranges.size() == 2;
  m_pictures->setCurrentWidget(twoD ? static_cast<QWidget*>(m_heatMap) : m_view);
  m_shownState->setEnabled(twoD);
  m_logAxes->setEnabled(!twoD);
  if (twoD) {
    ShowHeatMap();
  } else {
    m_heatMap->Clear();
    ShowCurves();
  }
  UpdateStatus();
}

void CStudyPanel::ShowCurves() {
  // Removing the series deletes them. They go before the axes, so that no series is still attached
  // to an axis being deleted below.
  m_chart->removeAllSeries();
  for (QAbstractAxis* axis : m_chart->axes()) {
    // removeAxis returns ownership to the caller, hence the delete; without it each redrawing
    // would leave two axes behind.
    m_chart->removeAxis(axis);
    delete axis;
  }
  // Only the note this method sets is taken back; one about values that cannot be set is kept
  // here.
  if (m_note == Text(study_text::kNoLogAxes)) m_note.clear();
  if (!m_points || !m_shownStudy) return;
  const std::vector<StudyPoint>& points = *m_points;
  const std::string& variable = m_shownStudy->Definition().ranges[0].variable;
  double xLow = std::numeric_limits<double>::infinity(), xHigh = -xLow;
  double yLow = xLow, yHigh = -xLow;
  for (const StudyPoint& p : points) {
    xLow = std::min(xLow, p.variables[0]);
    xHigh = std::max(xHigh, p.variables[0]);
    for (const std::optional<double>& v : p.values)
      if (v && std::isfinite(*v)) {
        yLow = std::min(yLow, *v);
        yHigh = std::max(yHigh, *v);
      }
  }
  // No finite value at all leaves the bounds inverted; 0 to 1 then gives an empty but valid axis.
  if (!(yLow <= yHigh)) yLow = 0.0, yHigh = 1.0;
  const bool wantLog = m_logAxes->isChecked();
  // Each axis is decided for itself, since a logarithmic axis needs values above 0. With x from 0
  // to 1 and y from 0.01 to 0.9 only y becomes logarithmic, and the note appears only when neither
  // can.
  const bool logX = wantLog && xLow > 0;
  const bool logY = wantLog && yLow > 0;
  if (wantLog && !logX && !logY) m_note = Text(study_text::kNoLogAxes);
  const auto makeAxis = [](bool log, const QString& title) -> QAbstractAxis* {
    QAbstractAxis* axis;
    if (log) {
      auto* a = new QLogValueAxis;
      a->setLabelFormat(QStringLiteral("%g"));
      // With -1 the axis works out the number of minor ticks from its base.
      a->setMinorTickCount(-1);
      axis = a;
    } else {
      auto* a = new QValueAxis;
      a->setLabelFormat(QStringLiteral("%g"));
      axis = a;
    }
    axis->setTitleText(title);
    return axis;
  };
  QAbstractAxis* axisX = makeAxis(logX, QString::fromStdString(variable));
  QAbstractAxis* axisY = makeAxis(logY, m_measure->itemText(m_measure->currentIndex()));
  if (yLow == yHigh) {
    // A flat curve would give an axis without height. At 0.5 the pad is 0.05, so the axis runs
    // from 0.45 to 0.55; at 0 a tenth would still be 0, so the pad is 1. A logarithmic axis grows
    // only upwards.
    const double pad = yLow == 0 ? 1.0 : std::abs(yLow) * 0.1;
    yHigh += pad;
    if (!logY) yLow -= pad;
  }
  axisX->setRange(xLow, xHigh == xLow ? xLow + 1 : xHigh);
  axisY->setRange(yLow, yHigh);
  // The cast gives null for a logarithmic axis, which has no such function. Nice numbers widen the
  // range to round tick values.
  if (auto* a = qobject_cast<QValueAxis*>(axisY)) a->applyNiceNumbers();
  m_chart->addAxis(axisX, Qt::AlignBottom);
  m_chart->addAxis(axisY, Qt::AlignLeft);

  const auto add = [&](QLineSeries* series, bool inLegend) {
    // The series must belong to the chart before an axis can be attached, and its legend marker
    // exists only from then on. The chart also takes ownership of it here.
    m_chart->addSeries(series);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    if (!inLegend)
      for (QLegendMarker* marker : m_chart->legend()->markers(series)) marker->setVisible(false);
  };
  const std::vector<std::string>& names = m_shownStudy->StateNames();
  for (size_t c = 0; c < names.size(); ++c) {
    const QPen pen = CPlotChart::CurvePen(c);
    // A point without value breaks the line: each run of valued points is
    // a series of its own, and the first carries the name in the legend.
    QLineSeries* run = nullptr;
    // With values at points 0 to 3 and 5 to 9, a state gets two series of the same pen and name;
    // only the one begun first shows its marker, so the legend lists the state once.
    bool first = true;
    const auto close = [&] {
      // Several gaps in a row, or a gap at the start, find no open run and add nothing.
      if (!run) return;
      // A lone valued point between gaps would not show as a line.
      if (run->count() == 1) run->setPointsVisible(true);
      add(run, first);
      first = false;
      run = nullptr;
    };
    for (size_t i = 0; i < points.size(); ++i) {
      const std::optional<double>& v = points[i].values[c];
      const bool drawable = v && std::isfinite(*v) && (!logY || *v > 0);
      if (!drawable) {
        close();
        continue;
      }
      if (!run) {
        run = new QLineSeries;
        run->setName(QString::fromStdString(names[c]));
        run->setPen(pen);
        // Dots at the points while they are few enough to tell apart.
        run->setPointsVisible(points.size() <= kDottedPoints);
        run->setMarkerSize(3);
        connect(run, &QLineSeries::hovered, this, [this](const QPointF&, bool state) {
          if (!state) return;
          // The signal gives a place on the line, perhaps between two points. The cursor is used
          // to find the nearest computed point, so that the tip shows real results.
          const int64_t point = PointAtChartPosition(m_view->mapFromGlobal(QCursor::pos()));
          if (point >= 0) QToolTip::showText(QCursor::pos(), PointText(point), m_view);
        });
      }
      run->append(points[i].variables[0], *v);
    }
    // A run that reaches the last point has met no gap to close it.
    close();
  }
  // The variable's current value: a dashed vertical line.
  const double current = CurrentValue(variable);
  // A value outside the swept range gets no line, as it would lie beyond the axis.
  if (current >= xLow && current <= xHigh && (!logX || current > 0)) {
    auto* marker = new QLineSeries;
    marker->setObjectName(QStringLiteral("studyCurrentValue"));
    marker->setName(
        QStringLiteral("%1 = %2").arg(QString::fromStdString(variable), FormatNumber(current)));
    marker->setPen(QPen(Qt::darkGray, 1.5, Qt::DashLine));
    marker->append(current, yLow);
    marker->append(current, yHigh);
    add(marker, true);
  }
}

void CStudyPanel::ShowHeatMap() {
  // Also called from the box of states, possibly with nothing to show, so the conditions are
  // tested here again.
  if (!m_points || !m_shownStudy || m_shownStudy->Definition().ranges.size() != 2) {
    m_heatMap->Clear();
    return;
  }
  const StudyDefinition& d = m_shownStudy->Definition();
  const size_t nx = static_cast<size_t>(d.ranges[0].points),
               ny = static_cast<size_t>(d.ranges[1].points);
  std::vector<double> xs(nx), ys(ny);
  const std::vector<StudyPoint>& points = *m_points;
  // The second variable runs fastest. For 3 by 2 points, the x values stand at points 0, 2 and 4,
  // and the y values at points 0 and 1.
  for (size_t i = 0; i < nx; ++i) xs[i] = points[i * ny].variables[0];
  for (size_t j = 0; j < ny; ++j) ys[j] = points[j].variables[1];
  const size_t column = static_cast<size_t>(std::max(m_shownState->currentIndex(), 0));
  std::vector<std::optional<double>> values(points.size());
  // A point with too few values for the chosen state stays empty and is drawn in the colour for no
  // value.
  for (size_t i = 0; i < points.size(); ++i)
    if (column < points[i].values.size()) values[i] = points[i].values[column];
  m_heatMap->SetData(
      QString::fromStdString(d.ranges[0].variable), QString::fromStdString(d.ranges[1].variable),
      std::move(xs), std::move(ys), std::move(values),
      QPointF(CurrentValue(d.ranges[0].variable), CurrentValue(d.ranges[1].variable)));
}

int64_t CStudyPanel::PointAtChartPosition(QPointF pos) const {
  // Meant for curves only; the heat map finds its points itself. A series is needed as well,
  // because the chart maps values to positions through a series' axes.
  if (!m_points || m_points->empty() || !m_shownStudy ||
      m_shownStudy->Definition().ranges.size() != 1 || m_chart->series().isEmpty())
    return -1;
  // The position passes from the view to the scene and from there to the chart, the system in
  // which both the plot area and mapToPosition work.
  const QPointF scenePos = m_view->mapToScene(pos.toPoint());
  const QPointF at = m_chart->mapFromScene(scenePos);
  // Four pixels of slack let the first and last points be hit although they lie on the edge.
  if (!m_chart->plotArea().adjusted(-4, -4, 4, 4).contains(at)) return -1;
  QAbstractSeries* series = m_chart->series().front();
  int64_t best = -1;
  double distance = std::numeric_limits<double>::infinity();
  const std::vector<StudyPoint>& points = *m_points;
  for (size_t i = 0; i < points.size(); ++i) {
    // Only the horizontal distance counts, so any height will do. 1.0 is used because 0 has no
    // place on a logarithmic axis. All series share the same axes, so the first serves for all.
    const QPointF p = m_chart->mapToPosition(QPointF(points[i].variables[0], 1.0), series);
    // The strict comparison leaves the earlier point in place when two are equally near.
    if (std::abs(p.x() - at.x()) < distance) {
      distance = std::abs(p.x() - at.x());
      best = static_cast<int64_t>(i);
    }
  }
  return best;
}

QString CStudyPanel::PointText(int64_t point) const {
  if (!m_points || !m_shownStudy || point < 0 || point >= static_cast<int64_t>(m_points->size()))
    return {};
  const StudyPoint& p = (*m_points)[static_cast<size_t>(point)];
  QStringList lines;
  const std::vector<StudyRange>& ranges = m_shownStudy->Definition().ranges;
  for (size_t k = 0; k < ranges.size(); ++k)
    lines << Text(study_text::kPointTip)
                 .arg(QString::fromStdString(ranges[k].variable), FormatNumber(p.variables[k]));
  const std::vector<std::string>& names = m_shownStudy->StateNames();
  for (size_t c = 0; c < names.size(); ++c)
    lines << Text(study_text::kPointTip)
                 .arg(QString::fromStdString(names[c]),
                      p.values[c] ? FormatNumber(*p.values[c]) : Text(study_text::kNoValue));
  // A point that could not be computed tells why on a last line of its own.
  if (!p.reason.empty()) lines << QString::fromStdString(p.reason);
  return lines.join(QLatin1Char('\n'));
}

QString CStudyPanel::StatusText() const {
  // isHidden tells whether the label itself was hidden. isVisible would also be false while the
  // panel is closed and would lose the text.
  return m_status->isHidden() ? QString() : m_status->text();
}

void CStudyPanel::UpdateStatus() {
  m_cancel->setEnabled(m_job.IsRunning());
  QString text;
  // The first case that applies wins: a fault, then a run with its progress, then a stop, then a
  // run about to start, and last the count of points without a result. So a fault is not covered
  // by older points.
  if (!m_fault.isEmpty()) {
    text = m_fault;
  } else if (m_job.IsRunning()) {
    text = Text(study_text::kComputing) +
           QStringLiteral(" %1%").arg(static_cast<int>(100.0 * m_job.Progress()));
  } else if (m_stopped) {
    text = Text(study_text::kStopped);
  } else if (m_stale && m_refreshTimer.isActive()) {
    text = Text(study_text::kComputing);
  } else if (m_points) {
    int64_t invalid = 0;
    const StudyPoint* example = nullptr;
    for (const StudyPoint& p : *m_points)
      if (!p.reason.empty()) {
        ++invalid;
        // The first reason found stands for all; the tip of each point gives its own.
        if (!example) example = &p;
      }
    if (invalid)
      text = Text(study_text::kInvalidPoints)
                 .arg(invalid)
                 .arg(QString::fromStdString(example->reason));
  }
  // The note does not compete with the other texts but follows them on a line of its own.
  if (!m_note.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + m_note;
  m_status->setText(text);
  m_status->setVisible(!text.isEmpty());
  m_status->setStyleSheet(m_fault.isEmpty() ? QString() : QStringLiteral("color: #d00000"));
}

// ---------------------------------------------------------------------------
// A point into the options

bool CStudyPanel::ApplyPoint(int64_t point) {
  // The point's number refers to the shown study, so it is refused when that is no longer current
  // or has no such point.
  if (!m_shownStudy || !IsCurrent() || point < 0 || point >= m_shownStudy->PointCount())
    return false;
  const StudyDefinition& d = m_shownStudy->Definition();
  std::vector<std::string> swept, tied, expressions;
  for (const StudyRange& r : d.ranges) swept.push_back(r.variable);
  for (const TiedVariable& t : d.tied) {
    tied.push_back(t.variable);
    expressions.push_back(t.expression);
  }
  std::vector<double> values = m_shownStudy->PointVariables(point);
  // The swept variables come first and the tied ones after them, the order in which names is built
  // below, so names[k] and values[k] belong together.
  values.resize(swept.size() + tied.size());
  TiedExpressions expr;
  // Both calls return something true on failure. The expressions are worked out anew, so that a
  // tied variable is set along with the swept one: p = 0.3 with q = 1 - p also sets q to 0.7.
  if (expr.Compile(swept, tied, expressions, m_doc.Settings().m_variables) || expr.Evaluate(values))
    return false;
  std::vector<std::string> names = swept;
  names.insert(names.end(), tied.begin(), tied.end());
  // The options hold values from 0 to 1 only: a point outside is not set,
  // in part or at all.
  for (double v : values)
    if (!(v >= 0.0 && v <= 1.0)) {
      // The test is written as a negation so that a value that is not a number fails it too. With
      // p = 1.2 nothing is set, not even variables whose own values would fit.
      m_note = Text(study_text::kCannotSetValue);
      UpdateStatus();
      return false;
    }
  COptionDlg& settings = m_doc.Settings();
  // The changes are made in a copy, one variable after the other, and the options stay untouched
  // until the whole text has proved readable.
  std::string text = settings.m_variablesText;
  for (size_t k = 0; k < names.size(); ++k) text = WithValue(text, names[k], values[k]);
  VariableMap check;
  // The global function, not the member of the settings: it reads into a map that is thrown away
  // and serves only as a test.
  if (!::ParseVariables(text, check)) return false;
  settings.m_variablesText = std::move(text);
  // The parsed variables are derived from the text, so they are renewed before ApplySettings
  // passes the settings on.
  settings.ParseVariables();
  m_doc.SetModifiedFlag();
  m_doc.ApplySettings();
  return true;
}

// ---------------------------------------------------------------------------
// The context menu

QMenu* CStudyPanel::CreateContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  // Saving is offered only while the points fit the definition in the fields; after a change it
  // waits for the new run.
  const bool ready = m_points && IsCurrent();
  const auto add = [&](const char* text, std::function<void()> save) {
    QAction* action = menu->addAction(Text(text));
    action->setEnabled(ready);
    connect(action, &QAction::triggered, this, std::move(save));
  };
  add(plot_text::kSavePng, [this] {
    // The size is asked for before the file name; leaving this dialog ends the whole action.
    CPlotImageSizeDialog dialog(m_pictures->size(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QSize size = dialog.ChosenSize();
    SaveWithPrompt(
        Text(plot_text::kPngFilter), QStringLiteral("png"),
        [this, size](const QString& path, QString* error) { return SavePng(path, size, error); });
  });
  add(plot_text::kSaveSvg, [this] {
    SaveWithPrompt(Text(plot_text::kSvgFilter), QStringLiteral("svg"),
                   [this](const QString& path, QString* error) { return SaveSvg(path, error); });
  });
  add(plot_text::kSaveCsv, [this] {
    SaveWithPrompt(Text(plot_text::kCsvFilter), QStringLiteral("csv"),
                   [this](const QString& path, QString* error) { return SaveCsv(path, error); });
  });
  return menu;
}

void CStudyPanel::ShowContextMenu(QWidget* from, const QPoint& at) {
  // The menu is needed only while exec runs. Its deletion also takes it off the panel's list of
  // children, so the panel does not delete it again.
  std::unique_ptr<QMenu> menu(CreateContextMenu(this));
  menu->exec(from->mapToGlobal(at));
}

void CStudyPanel::SaveWithPrompt(const QString& filter, const QString& extension,
                                 const std::function<bool(const QString&, QString*)>& save) {
  const QString caption = Text(plot_text::kSaveCaption);
  const QString docPath = m_doc.GetPathName();
  const QDir dir = docPath.isEmpty() ? QDir::current() : QFileInfo(docPath).absoluteDir();
  // completeBaseName cuts only the last suffix: a title "a.b.txt" suggests "a.b.png". The folder
  // is that of the document, or the current one before its first saving.
  const QString suggestion =
      dir.filePath(QFileInfo(m_doc.GetTitle()).completeBaseName() + QLatin1Char('.') + extension);
  QString path = m_askName ? m_askName(caption, suggestion, filter)
                           : QFileDialog::getSaveFileName(this, caption, suggestion, filter);
  if (path.isEmpty()) return;
  // A name typed without a suffix gets the right one, while another suffix is left as typed:
  // "curve" becomes "curve.png", but "curve.dat" stays.
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + extension;
  QString error;
  if (save(path, &error)) return;
  if (m_showError)
    m_showError(error);
  else
    QMessageBox::warning(this, windowTitle(), error);
}

void CStudyPanel::Render(QPainter& painter, QRect area) const {
  // The page on show decides what is saved, and ShowResults sets that page, so file and screen
  // show the same kind of picture.
  if (m_pictures->currentWidget() == m_heatMap) {
    m_heatMap->Paint(painter, area);
    return;
  }
  painter.fillRect(area, Qt::white);
  // The view keeps its proportions when scaled, so a shape unlike its own leaves strips that show
  // the white fill: a view of 600 by 400 fills only 1200 by 800 of an image of 1200 by 1200.
  m_view->render(&painter, QRectF(area), m_view->viewport()->rect());
}

bool CStudyPanel::SavePng(const QString& path, QSize size, QString* error) const {
  QImage image(size, QImage::Format_RGB32);
  // An image is null when its memory cannot be had, and painting on it would do nothing.
  if (image.isNull()) {
    *error = CannotSave(Text(TEXT_DOC_OUT_OF_MEMORY));
    return false;
  }
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Render(painter, image.rect());
  }
  // The picture is encoded in memory first, so a failure in encoding is reported before the file
  // is touched.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    *error = CannotSave(QString());
    return false;
  }
  QString reason;
  if (WriteWholeFile(path, bytes, &reason)) return true;
  *error = CannotSave(reason);
  return false;
}

bool CStudyPanel::SaveSvg(const QString& path, QString* error) const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QSize size = m_pictures->size();
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size);
  // With a view box equal to the size, one unit of the drawing is one pixel of the widget.
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(windowTitle());
  {
    // The block ends the painter before the bytes are used, because the generator completes its
    // output only when painting ends.
    QPainter painter(&svg);
    Render(painter, QRect(QPoint(0, 0), size));
  }
  QString reason;
  if (WriteWholeFile(path, bytes, &reason)) return true;
  *error = CannotSave(reason);
  return false;
}

QByteArray CStudyPanel::CsvBytes() const {
  if (!m_points || !m_shownStudy) return {};
  std::string out = StudyCsvHeader(*m_shownStudy);
  for (const StudyPoint& p : *m_points) AppendStudyCsvRow(out, p);
  // The length is given explicitly, so the bytes are taken as they are and do not end at a zero
  // byte.
  return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

bool CStudyPanel::SaveCsv(const QString& path, QString* error) const {
  // Without points CsvBytes would be empty, and an empty file would be written as if saving had
  // worked.
  if (!m_points) {
    *error = CannotSave(QString());
    return false;
  }
  QString reason;
  if (WriteWholeFile(path, CsvBytes(), &reason)) return true;
  *error = CannotSave(reason);
  return false;
}
