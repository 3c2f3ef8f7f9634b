#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDockWidget>
#include <QString>
#include <QTimer>

#include "background_job.h"
#include "study.h"

class CStudyHeatMap;
class CWendrelDoc;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

// A dock window that sweeps one or two of the variables the arcs use over
// a range (the other variables as the options set them, or tied to the
// swept ones by expressions) and shows a measure of the chain at every
// point: a line per state over one variable, a heat map over two, the
// variables' current values marked. It follows every change of the network
// and of the options while shown (hidden it computes nothing); the points
// are computed in the background, and the next change, Esc or the cancel
// button stops that run. A double-click on a point sets the swept variables
// (and those tied to them) to that point's values in the options. Its
// context menu saves the picture as PNG or SVG and the points as CSV, the
// CSV the command-line sweep writes for the same study.
class CStudyPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit CStudyPanel(CWendrelDoc& doc, QWidget* parent = nullptr);
  ~CStudyPanel() override;

  // The controls, for the tests to drive (`k`: the first or second variable).
  QComboBox* VariableBox(int k) const { return m_range[k].variable; }
  QLineEdit* FromEdit(int k) const { return m_range[k].from; }
  QLineEdit* ToEdit(int k) const { return m_range[k].to; }
  QSpinBox* PointsBox(int k) const { return m_range[k].points; }
  QCheckBox* LogSpacingBox() const { return m_logSpacing; }
  QPlainTextEdit* TiedEdit() const { return m_tied; }
  QComboBox* MeasureBox() const { return m_measure; }
  QLineEdit* StatesEdit() const { return m_states; }
  QLineEdit* TargetEdit() const { return m_target; }
  QSpinBox* StepsBox() const { return m_steps; }
  QCheckBox* LogAxesBox() const { return m_logAxes; }
  QPushButton* CancelButton() const { return m_cancel; }
  QComboBox* ShownStateBox() const { return m_shownState; }
  QChart* Chart() const { return m_chart; }
  QChartView* ChartView() const { return m_view; }
  CStudyHeatMap* HeatMap() const { return m_heatMap; }

  // The measures in the order of the list.
  static const std::vector<StudyMeasure>& Measures();
  void SetMeasure(StudyMeasure measure);

  // What is shown: the study and its points (null until a run ends), and
  // whether they are those of the document and the controls as they are.
  const Study* ShownStudy() const { return m_shownStudy.get(); }
  const std::vector<StudyPoint>* Points() const { return m_points.get(); }
  bool IsCurrent() const {
    return !m_stale && !m_job.IsRunning() && !m_refreshTimer.isActive() && !m_typing.isActive();
  }
  bool IsComputing() const { return m_job.IsRunning(); }
  // Stops the run under way (Esc, the button): what was shown stays, marked
  // as stale, until the next change.
  void StopRun();
  // The line under the plot: computing, stopped, the points without value,
  // bad input.
  QString StatusText() const;
  // The fields marked as wrong (bad input), empty when none is.
  std::vector<QWidget*> MarkedFields() const;

  // Sets the swept variables, and those tied to them, to the values of
  // `point` in the options, as the options dialog would. False (with the
  // reason in the dock) when a value is not one the options can hold.
  bool ApplyPoint(int64_t point);
  // The point a double-click at `pos` of the chart view means, or -1.
  int64_t PointAtChartPosition(QPointF pos) const;
  // The text a hovered point shows.
  QString PointText(int64_t point) const;

  // How the panel asks for a file to save to and shows a failure, as in the
  // plot dock.
  using SaveNamePrompt = std::function<QString(const QString& caption, const QString& suggestion,
                                               const QString& filter)>;
  using ErrorSink = std::function<void(const QString& text)>;
  void SetPrompts(SaveNamePrompt askName, ErrorSink showError);
  QMenu* CreateContextMenu(QWidget* parent);
  bool SavePng(const QString& path, QSize size, QString* error) const;
  bool SaveSvg(const QString& path, QString* error) const;
  bool SaveCsv(const QString& path, QString* error) const;
  QByteArray CsvBytes() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct RangeRow {
    QComboBox* variable = nullptr;
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    QSpinBox* points = nullptr;
  };
  // What the controls define, or the fields at fault and why.
  struct Fault {
    std::vector<QWidget*> fields;
    QString message;
  };

  void BuildWidgets();
  // The variables the arcs use, offered in the lists.
  void RefreshVariables();
  void Invalidate();
  void Refresh();
  std::optional<StudyDefinition> ReadDefinition(Fault* fault) const;
  std::vector<QWidget*> FieldsOf(const StudyProblem& problem) const;
  void ShowFault(const Fault& fault);
  void ClearMarks();
  void Arrived(std::shared_ptr<const Study> study,
               std::shared_ptr<const std::vector<StudyPoint>> points);
  void ShowResults();
  void ShowCurves();
  void ShowHeatMap();
  void UpdateStatus();
  void UpdateMeasureFields();
  double CurrentValue(const std::string& name) const;
  void ShowContextMenu(QWidget* from, const QPoint& at);
  void SaveWithPrompt(const QString& filter, const QString& extension,
                      const std::function<bool(const QString&, QString*)>& save);
  void Render(QPainter& painter, QRect area) const;

  CWendrelDoc& m_doc;
  CBackgroundJob m_job;
  QTimer m_refreshTimer;  // gathers the signals of one change into one run
  // Typing in the expressions: a pause first, so that the half-written
  // line is not marked as wrong at every key.
  QTimer m_typing;
  bool m_stale = true;
  bool m_stopped = false;
  bool m_filling = false;  // the lists are being refilled: no refresh
  QString m_fault;         // bad input's message
  QString m_note;          // after a run: the log axes refused, a point not set
  std::vector<QWidget*> m_marked;
  // The study of the run under way, and that of the points shown.
  std::shared_ptr<const Study> m_runStudy;
  std::shared_ptr<const Study> m_shownStudy;
  std::shared_ptr<const std::vector<StudyPoint>> m_points;

  RangeRow m_range[2];
  QCheckBox* m_logSpacing = nullptr;
  QPlainTextEdit* m_tied = nullptr;
  QComboBox* m_measure = nullptr;
  QLineEdit* m_states = nullptr;
  QPushButton* m_statesFromSelection = nullptr;
  QLabel* m_targetLabel = nullptr;
  QLineEdit* m_target = nullptr;
  QPushButton* m_targetFromSelection = nullptr;
  QSpinBox* m_steps = nullptr;
  QCheckBox* m_logAxes = nullptr;
  QComboBox* m_shownState = nullptr;
  QPushButton* m_cancel = nullptr;
  QStackedWidget* m_pictures = nullptr;
  QChart* m_chart = nullptr;
  QChartView* m_view = nullptr;
  CStudyHeatMap* m_heatMap = nullptr;
  QLabel* m_status = nullptr;
  SaveNamePrompt m_askName;
  ErrorSink m_showError;
};
