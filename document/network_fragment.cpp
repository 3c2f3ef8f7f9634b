#include "network_fragment.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "text_values.h"

namespace {

// The member that tells the fragment from any other JSON, with the version
// of its layout.
constexpr char kFormatKey[] = "wendrel-fragment";
constexpr int kFormatVersion = 1;

constexpr int64_t kMinCoord = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxCoord = std::numeric_limits<int32_t>::max();

QString Str(const std::string& s) {
  return QString::fromStdString(s);
}

// Numbers as the files write them: every bit of a probability comes back,
// also for the values JSON has no number for (infinities, NaN, -0).
QJsonValue Number(double v) {
  return Str(NumberText(v));
}

std::optional<double> ReadNumber(const QJsonValue& v) {
  if (!v.isString()) return std::nullopt;
  return ParseNumber(v.toString().toStdString());
}

std::optional<int32_t> ReadInt32(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  if (!(d >= double(kMinCoord) && d <= double(kMaxCoord)) || d != static_cast<int64_t>(d))
    return std::nullopt;
  return static_cast<int32_t>(d);
}

}  // namespace

NetworkFragment CopyFragment(const CNetwork& network, const std::set<NodeHandle>& nodes,
                             const std::set<ArcHandle>& arcs, const std::string& variablesText) {
  std::set<NodeHandle> taken = nodes;
  if (taken.empty())
    for (ArcHandle a : arcs) {
      taken.insert(a->m_from);
      taken.insert(a->m_to);
    }
  NetworkFragment fragment;
  std::unordered_map<const NodeEntry*, NodeHandle> copyOf;
  for (const NodeEntry& e : network.Nodes()) {
    if (!taken.contains(NodeHandle(const_cast<NodeEntry*>(&e)))) continue;
    // Results too: a picture of the fragment shows them as the view does.
    copyOf.emplace(&e, fragment.network.AddNode(e.m_node));
  }
  // With nodes selected, every arc among them goes along; with arcs
  // selected, those arcs only.
  const bool byNodes = !nodes.empty();
  VariableMap defined;
  ParseVariables(variablesText, defined);  // a faulty text still defines what precedes the fault
  for (const ArcEntry& a : network.Arcs()) {
    if (byNodes ? !copyOf.contains(a.m_from.get()) || !copyOf.contains(a.m_to.get())
                : !arcs.contains(ArcHandle(const_cast<ArcEntry*>(&a))))
      continue;
    fragment.network.AddArc(a.m_arc, copyOf.at(a.m_from.get()), copyOf.at(a.m_to.get()));
    if (a.m_arc.m_var.empty()) continue;
    if (const auto it = defined.find(a.m_arc.m_var); it != defined.end())
      fragment.variables.insert(*it);
  }
  return fragment;
}

QByteArray EncodeFragment(const NetworkFragment& fragment) {
  QJsonArray nodes;
  std::unordered_map<const NodeEntry*, int> number;
  for (const NodeEntry& e : fragment.network.Nodes()) {
    number.emplace(&e, static_cast<int>(number.size()));
    const CNetNode& n = e.m_node;
    nodes.append(QJsonObject{
        {"kind", n.m_kind}, {"x", n.m_pos.x}, {"y", n.m_pos.y}, {"name", Str(n.m_name)}});
  }
  QJsonArray arcs;
  for (const ArcEntry& a : fragment.network.Arcs()) {
    QJsonObject arc{{"from", number.at(a.m_from.get())},
                    {"to", number.at(a.m_to.get())},
                    {"probability", Number(a.m_arc.m_prob)},
                    {"color", a.m_arc.m_color}};
    if (!a.m_arc.m_var.empty()) arc.insert("variable", Str(a.m_arc.m_var));
    arcs.append(arc);
  }
  QJsonObject variables;
  for (const auto& [name, value] : fragment.variables) variables.insert(Str(name), Number(value));
  const QJsonObject root{
      {kFormatKey, kFormatVersion}, {"nodes", nodes}, {"arcs", arcs}, {"variables", variables}};
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<NetworkFragment> DecodeFragment(const QByteArray& bytes) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject root = document.object();
  if (root.value(kFormatKey) != QJsonValue(kFormatVersion)) return std::nullopt;
  const QJsonValue nodes = root.value("nodes"), arcs = root.value("arcs"),
                   variables = root.value("variables");
  if (!nodes.isArray() || !arcs.isArray() || !variables.isObject()) return std::nullopt;

  NetworkFragment fragment;
  std::vector<NodeHandle> handles;
  for (const QJsonValue& v : nodes.toArray()) {
    const QJsonObject o = v.toObject();
    const auto kind = ReadInt32(o.value("kind")), x = ReadInt32(o.value("x")),
               y = ReadInt32(o.value("y"));
    if (!v.isObject() || !kind || !x || !y || !o.value("name").isString()) return std::nullopt;
    CNetNode n;
    n.m_kind = *kind;
    n.m_pos = {*x, *y};
    n.m_name = o.value("name").toString().toStdString();
    handles.push_back(fragment.network.AddNode(n));
  }
  for (const QJsonValue& v : arcs.toArray()) {
    const QJsonObject o = v.toObject();
    const auto from = ReadInt32(o.value("from")), to = ReadInt32(o.value("to")),
               color = ReadInt32(o.value("color"));
    const auto prob = ReadNumber(o.value("probability"));
    const QJsonValue var = o.value("variable");
    if (!v.isObject() || !from || !to || !color || !prob || !(var.isUndefined() || var.isString()))
      return std::nullopt;
    const auto count = static_cast<int32_t>(handles.size());
    if (*from < 0 || *from >= count || *to < 0 || *to >= count) return std::nullopt;
    CNetArc arc;
    arc.m_prob = *prob;
    arc.m_color = *color;
    arc.m_var = var.toString().toStdString();
    // Two arcs between the same ends cannot come from a network.
    if (!fragment.network.AddArc(arc, handles[*from], handles[*to]).second) return std::nullopt;
  }
  const QJsonObject definitions = variables.toObject();
  for (auto it = definitions.begin(); it != definitions.end(); ++it) {
    const auto value = ReadNumber(it.value());
    if (!value) return std::nullopt;
    fragment.variables[it.key().toStdString()] = *value;
  }
  return fragment;
}

PasteShift ChoosePasteShift(const CNetwork& target, const CNetwork& fragment,
                            std::optional<CPoint> at) {
  if (fragment.NodeCount() == 0) return {};
  int64_t minX = kMaxCoord, minY = kMaxCoord, maxX = kMinCoord, maxY = kMinCoord;
  for (const NodeEntry& e : fragment.Nodes()) {
    minX = std::min<int64_t>(minX, e.m_node.m_pos.x);
    minY = std::min<int64_t>(minY, e.m_node.m_pos.y);
    maxX = std::max<int64_t>(maxX, e.m_node.m_pos.x);
    maxY = std::max<int64_t>(maxY, e.m_node.m_pos.y);
  }
  // The shifts that keep every node within the range; the fragment came
  // from it, so there is always one.
  const int64_t lowX = kMinCoord - minX, highX = kMaxCoord - maxX;
  const int64_t lowY = kMinCoord - minY, highY = kMaxCoord - maxY;
  if (at)
    return {std::clamp(int64_t{at->x} - minX, lowX, highX),
            std::clamp(int64_t{at->y} - minY, lowY, highY)};

  const auto key = [](int64_t x, int64_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
  };
  std::unordered_set<uint64_t> occupied;
  occupied.reserve(static_cast<size_t>(target.NodeCount()));
  for (const NodeEntry& e : target.Nodes())
    occupied.insert(key(e.m_node.m_pos.x, e.m_node.m_pos.y));
  // Down and right, or up and left where the range ends.
  const auto step = [](int64_t d, int64_t low, int64_t high) {
    if (d <= high) return d;
    if (-d >= low) return -d;
    return std::clamp<int64_t>(d, low, high);
  };
  // Each step tries every node; a crowded target stops trying at some point
  // rather than stall the paste.
  const int64_t budget = std::max<int64_t>(64, 20'000'000 / fragment.NodeCount());
  PasteShift shift;
  for (int64_t k = 1; k <= budget; ++k) {
    shift = {step(k * kPasteStep, lowX, highX), step(k * kPasteStep, lowY, highY)};
    bool free = true;
    for (const NodeEntry& e : fragment.Nodes())
      if (occupied.contains(key(e.m_node.m_pos.x + shift.dx, e.m_node.m_pos.y + shift.dy))) {
        free = false;
        break;
      }
    if (free) break;
  }
  return shift;
}
