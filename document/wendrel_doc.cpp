#include "wendrel_doc.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <QFileInfo>

#include "file_access.h"
#include "net_draw.h"
#include "propagation_runner.h"
#include "texts_doc.h"
#include "ui_text.h"
#include "variables.h"

namespace {

// A node moved by a step, kept inside the coordinate range.
int32_t Shifted(int32_t v, int64_t step) {
  return static_cast<int32_t>(std::clamp<int64_t>(v + step, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Truncates toward zero; the zoom comes unchecked from the file, so a product
// beyond int (or not a number) must not reach the conversion.
int TruncateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// The shortest digits that read back as the same value: what a variable
// added to the options and a message about one show.
std::string ShortestText(double v) {
  char digits[64];
  const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  return std::string(digits, static_cast<size_t>(end - digits));
}

}  // namespace

CWendrelDoc::CWendrelDoc(QObject* parent)
    : QObject(parent), m_runner(std::make_unique<CPropagationRunner>()) {
  connect(m_runner.get(), &CPropagationRunner::finished, this, &CWendrelDoc::ResultsArrived);
  connect(m_runner.get(), &CPropagationRunner::runningChanged, this,
          &CWendrelDoc::computationStateChanged);
  connect(m_runner.get(), &CPropagationRunner::progress, this, &CWendrelDoc::computationProgress);
}

CWendrelDoc::~CWendrelDoc() {
  // Workers stop before the network they were copied from goes.
  m_runner.reset();
}

// ---------------------------------------------------------------------------
// Edits

void CWendrelDoc::AfterEdit() {
  m_journal.TouchCurrentState();
  SetModifiedFlag(true);
  StartComputation();
}

NodeHandle CWendrelDoc::AddState(CPoint p) {
  PushSnapshot();
  CNetNode n;
  n.m_kind = NODE_STATE;
  n.m_prob = -1.0;
  n.m_time = -1.0;
  n.m_pos = p;
  const NodeHandle node = m_journal.AddNode(n);
  AfterEdit();
  emit structureChanged();
  emit historyChanged();
  return node;
}

void CWendrelDoc::AddComment(CPoint p, const std::string& text) {
  PushSnapshot();
  CNetNode n;
  n.m_kind = NODE_COMMENT;
  n.m_prob = -1.0;
  n.m_time = -1.0;
  n.m_pos = p;
  n.m_name = text;
  m_journal.AddNode(n);
  AfterEdit();
  emit structureChanged();
  emit historyChanged();
}

void CWendrelDoc::BeginArc() {
  PushSnapshot();
  emit historyChanged();
}

ArcHandle CWendrelDoc::FinishArc(NodeHandle source, NodeHandle target) {
  if (!source || !target || target->m_node.m_kind == NODE_COMMENT || target == source ||
      m_net.FindArc(source, target))
    return {};
  m_selNodes.clear();
  m_selArcs.clear();
  CNetArc arc;
  arc.m_prob = 0.0;
  arc.m_color = 0;
  ApplyDefaultProbabilityText(arc, m_settings.m_defaultProb);
  const auto [handle, added] = m_journal.AddArc(arc, source, target);
  if (added) m_selArcs.insert(handle);
  AfterEdit();
  emit structureChanged();
  emit selectionChanged();
  return added ? handle : ArcHandle();
}

void CWendrelDoc::BeginMove() {
  PushSnapshot();
  m_journal.SavePositions(m_selNodes);
  // Positions do not enter the calculation: the state keeps its results.
  SetModifiedFlag(true);
  emit historyChanged();
}

void CWendrelDoc::MoveSelection(int64_t dx, int64_t dy) {
  for (NodeHandle n : m_selNodes) {
    CPoint& pos = n->m_node.m_pos;
    pos = {Shifted(pos.x, dx), Shifted(pos.y, dy)};
  }
  emit positionsChanged();
}

void CWendrelDoc::DeleteSelection() {
  if (!m_selNodes.empty()) {
    PushSnapshot();
    // Each removal takes the node's arcs with it; an arc between two
    // selected nodes goes with the first of them.
    const std::set<NodeHandle> nodes = std::move(m_selNodes);
    m_selNodes.clear();
    for (NodeHandle n : nodes) m_journal.RemoveNode(n);
  } else if (!m_selArcs.empty()) {
    PushSnapshot();
    const std::set<ArcHandle> arcs = std::move(m_selArcs);
    m_selArcs.clear();
    for (ArcHandle a : arcs) m_journal.RemoveArc(a);
  } else {
    return;
  }
  AfterEdit();
  emit structureChanged();
  emit selectionChanged();
  emit historyChanged();
}

NetworkFragment CWendrelDoc::CopySelection() const {
  return CopyFragment(m_net, m_selNodes, m_selArcs, m_settings.m_variablesText);
}

bool CWendrelDoc::Paste(const NetworkFragment& fragment, std::optional<CPoint> at, QString* error) {
  if (fragment.Empty()) return true;
  // The variables are checked against what the options define, as the
  // options dialog reads its text; the map may hold names no text defines.
  VariableMap defined;
  ParseVariables(m_settings.m_variablesText, defined);
  std::vector<std::pair<std::string, double>> missing;
  for (const auto& [name, value] : fragment.variables) {
    const auto it = defined.find(name);
    if (it == defined.end()) {
      missing.emplace_back(name, value);
    } else if (it->second != value) {
      if (error)
        *error =
            Text(TEXT_DOC_PASTE_VARIABLE_CONFLICT)
                .arg(QString::fromStdString(name), QString::fromStdString(ShortestText(it->second)),
                     QString::fromStdString(ShortestText(value)));
      return false;
    }
  }

  const PasteShift shift = ChoosePasteShift(m_net, fragment.network, at);
  PushSnapshot();
  m_selNodes.clear();
  m_selArcs.clear();
  std::unordered_map<const NodeEntry*, NodeHandle> added;
  added.reserve(static_cast<size_t>(fragment.network.NodeCount()));
  for (const NodeEntry& e : fragment.network.Nodes()) {
    CNetNode n;
    n.m_kind = e.m_node.m_kind;
    n.m_name = e.m_node.m_name;
    // The shift keeps every node inside the range.
    n.m_pos = {static_cast<int32_t>(e.m_node.m_pos.x + shift.dx),
               static_cast<int32_t>(e.m_node.m_pos.y + shift.dy)};
    const NodeHandle node = m_journal.AddNode(n);
    added.emplace(&e, node);
    m_selNodes.insert(node);
  }
  for (const ArcEntry& a : fragment.network.Arcs())
    m_journal.AddArc(a.m_arc, added.at(a.m_from.get()), added.at(a.m_to.get()));
  if (!missing.empty()) {
    // Settings are not part of the history: the definitions stay after an
    // undo, as a change made in the options dialog does.
    std::string& text = m_settings.m_variablesText;
    for (const auto& [name, value] : missing) {
      if (!text.empty() && text.back() != '\n') text += "\r\n";
      text += name + ' ' + ShortestText(value) + "\r\n";
      m_settings.m_variables[name] = value;
    }
  }
  AfterEdit();
  emit structureChanged();
  emit selectionChanged();
  emit historyChanged();
  if (!missing.empty()) emit settingsChanged();
  return true;
}

void CWendrelDoc::SetCommentText(NodeHandle comment, const std::string& text) {
  CNetNode n = comment->m_node;
  n.m_name = text;
  m_journal.SetNodeRecord(comment, n);
  AfterEdit();
  emit valuesChanged();
}

void CWendrelDoc::SetNodeProperties(NodeHandle node, const std::string& name, bool initial) {
  PushSnapshot();
  if (initial) {
    // At most one initial state: every other one becomes a plain state.
    for (NodeEntry& e : m_net.Nodes()) {
      if (!IsStateKind(e.m_node.m_kind) || e.m_node.m_kind == NODE_STATE ||
          NodeHandle(&e) == node)
        continue;
      CNetNode other = e.m_node;
      other.m_kind = NODE_STATE;
      m_journal.SetNodeRecord(NodeHandle(&e), other);
    }
  }
  CNetNode n = node->m_node;
  n.m_name = name;
  n.m_kind = initial ? NODE_INITIAL : NODE_STATE;
  m_journal.SetNodeRecord(node, n);
  AfterEdit();
  emit valuesChanged();
  emit historyChanged();
}

void CWendrelDoc::SetArcProperties(ArcHandle arc, int32_t color, const std::string& probText) {
  PushSnapshot();
  CNetArc a = arc->m_arc;
  a.m_color = color;
  ApplyArcProbabilityText(a, probText, m_settings.m_variables);
  m_journal.SetArcRecord(arc, a);
  AfterEdit();
  emit valuesChanged();
  emit historyChanged();
}

void CWendrelDoc::ApplySettings() {
  // Settings are not part of the history: no snapshot. The binding joins
  // the live state, so that undo goes back to the probabilities the state
  // before it had.
  LoadBackground();
  for (ArcEntry& e : m_net.Arcs()) {
    if (e.m_arc.m_var.empty()) continue;
    CNetArc a = e.m_arc;
    a.m_prob = LookupVariable(m_settings.m_variables, a.m_var);
    if (std::bit_cast<uint64_t>(a.m_prob) != std::bit_cast<uint64_t>(e.m_arc.m_prob))
      m_journal.SetArcRecord(ArcHandle(&e), a);
  }
  AfterEdit();
  emit settingsChanged();
  emit valuesChanged();
}

void CWendrelDoc::SetZoom(double zoom) {
  if (zoom == m_zoom) return;
  m_zoom = zoom;
  emit zoomChanged();
}

// ---------------------------------------------------------------------------
// Selection

void CWendrelDoc::ClearSelection() {
  if (m_selNodes.empty() && m_selArcs.empty()) return;
  m_selNodes.clear();
  m_selArcs.clear();
  emit selectionChanged();
}

void CWendrelDoc::SelectNode(NodeHandle node, bool extend) {
  m_selArcs.clear();
  if (!extend) m_selNodes.clear();
  m_selNodes.insert(node);
  emit selectionChanged();
}

void CWendrelDoc::DeselectNode(NodeHandle node) {
  if (m_selNodes.erase(node)) emit selectionChanged();
}

void CWendrelDoc::SelectArc(ArcHandle arc, bool extend) {
  m_selNodes.clear();
  if (!extend) m_selArcs.clear();
  m_selArcs.insert(arc);
  emit selectionChanged();
}

void CWendrelDoc::DeselectArc(ArcHandle arc) {
  if (m_selArcs.erase(arc)) emit selectionChanged();
}

void CWendrelDoc::SelectAll() {
  m_selNodes.clear();
  m_selArcs.clear();
  for (NodeEntry& e : m_net.Nodes()) m_selNodes.insert(NodeHandle(&e));
  emit selectionChanged();
}

void CWendrelDoc::SelectNodes(const std::vector<NodeHandle>& nodes) {
  std::set<NodeHandle> selected(nodes.begin(), nodes.end());
  if (selected == m_selNodes && m_selArcs.empty()) return;
  m_selArcs.clear();
  m_selNodes = std::move(selected);
  emit selectionChanged();
}

void CWendrelDoc::SelectNodesIn(const CRect& r) {
  bool any = false;
  for (NodeEntry& e : m_net.Nodes())
    if (r.Contains(e.m_node.m_pos)) any |= m_selNodes.insert(NodeHandle(&e)).second;
  if (any) emit selectionChanged();
}

// ---------------------------------------------------------------------------
// History

void CWendrelDoc::OnEditUndo() {
  if (!CanUndo()) return;
  m_journal.Undo();
  m_selNodes.clear();
  m_selArcs.clear();
  SetModifiedFlag(true);
  ShowStateResults();
  EmitContentsChanged();
}

void CWendrelDoc::OnEditRedo() {
  if (!CanRedo()) return;
  m_journal.Redo();
  m_selNodes.clear();
  m_selArcs.clear();
  SetModifiedFlag(true);
  ShowStateResults();
  EmitContentsChanged();
}

void CWendrelDoc::EmitContentsChanged() {
  emit structureChanged();
  emit valuesChanged();
  emit positionsChanged();
  emit selectionChanged();
  emit historyChanged();
}

void CWendrelDoc::SetModifiedFlag(bool modified) {
  if (m_modified == modified) return;
  m_modified = modified;
  emit modifiedChanged(modified);
}

// ---------------------------------------------------------------------------
// Computation

void CWendrelDoc::StartComputation() {
  m_resultsCurrent = false;
  m_runner->Start(m_net, m_settings.m_iterations, m_journal.CurrentState());
}

void CWendrelDoc::Recalculate() {
  m_journal.TouchCurrentState();
  m_resultsCurrent = false;
  m_runner->RunNow(m_net, m_settings.m_iterations, m_journal.CurrentState());
}

void CWendrelDoc::ShowStateResults() {
  // A run for the state just left is of no use now.
  m_runner->Cancel();
  // Results kept with a state count only for the step count they were made
  // for: after a change of the steps, the state is computed again.
  if (const auto& results = m_journal.CurrentResults();
      results && results->steps == m_settings.m_iterations) {
    WriteResults(m_net, *results);
    m_resultsCurrent = true;
    emit resultsChanged();
    return;
  }
  // The state never got its results (an edit came before they did): it
  // must not show another state's numbers as its own.
  StartComputation();
}

void CWendrelDoc::ResultsArrived(uint64_t state,
                                 std::shared_ptr<const PropagationResults> results) {
  m_journal.SetResults(state, results);
  if (state != m_journal.CurrentState()) return;
  WriteResults(m_net, *results);
  m_resultsCurrent = true;
  emit resultsChanged();
}

std::shared_ptr<const PropagationJob> CWendrelDoc::PrepareJob() {
  return m_runner->Prepare(m_net);
}

void CWendrelDoc::SetBackgroundComputation(bool on, double from) {
  m_runner->SetBackground(on, from);
}

bool CWendrelDoc::IsComputing() const {
  return m_runner->IsRunning();
}

int CWendrelDoc::ComputationProgress() const {
  return m_runner->StepsDone();
}

int CWendrelDoc::ComputationSteps() const {
  return m_runner->StepsTotal();
}

void CWendrelDoc::CancelComputation() {
  m_runner->Cancel();
}

bool CWendrelDoc::WaitForResults() {
  m_runner->WaitAndDeliver();
  return m_resultsCurrent;
}

// ---------------------------------------------------------------------------
// Contents

void CWendrelDoc::DeleteContents() {
  m_runner->Cancel();
  m_settings.Reset();
  m_zoom = 1.0;
  m_windowRect = CRect();
  m_fileVersion = WENDREL_VERSION;
  m_journal.Reset();
  m_selNodes.clear();
  m_selArcs.clear();
  m_net.Clear();
  m_resultsCurrent = true;
  emit documentReset();
  EmitContentsChanged();
  emit settingsChanged();
  emit zoomChanged();
}

bool CWendrelDoc::LoadBackground() {
  m_background = QImage();
  if (m_settings.m_bitmapPath.empty()) return false;
  // The path comes from the file: the picture is read so that no file can
  // block the program, and a failure shows nothing.
  QString ignored;
  return ReadPicture(QString::fromStdString(m_settings.m_bitmapPath), &m_background, &ignored);
}

NetworkDrawing CWendrelDoc::Drawing() const {
  NetworkDrawing drawing;
  drawing.m_network = &m_net;
  drawing.m_showNodeInfo = m_settings.m_showNodeInfo != 0;
  drawing.m_showArcInfo = m_settings.m_showArcInfo != 0;
  drawing.m_selNodes = &m_selNodes;
  drawing.m_selArcs = &m_selArcs;
  return drawing;
}

QSize CWendrelDoc::GetDocSize() const {
  return QSize(static_cast<int>(m_settings.m_width), static_cast<int>(m_settings.m_height));
}

QSize CWendrelDoc::ScaledSize(const COptionDlg& settings, double zoom) {
  return QSize(TruncateToInt(settings.m_width * zoom), TruncateToInt(settings.m_height * zoom));
}

QSize CWendrelDoc::GetScaledSize() const {
  return ScaledSize(m_settings, m_zoom);
}

void CWendrelDoc::OnNewDocument() {
  DeleteContents();
  SetPathName(QString());
  SetModifiedFlag(false);
}

void CWendrelDoc::SetPathName(const QString& path) {
  if (m_pathName == path) return;
  m_pathName = path;
  emit titleChanged();
}

QString CWendrelDoc::GetTitle() const {
  return m_pathName.isEmpty() ? Text(TEXT_DOC_UNTITLED)
                              : QFileInfo(m_pathName).fileName();
}

