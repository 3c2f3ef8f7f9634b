#include "chain_rows.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include <QStringList>

#include "text_scan.h"
#include "texts_formats.h"
#include "ui_text.h"

ChainRows CollectRows(const CNetwork& network) {
  ChainRows r;
  const CNetwork::NodeList& nodes = network.Nodes();
  std::vector<uint32_t> positionOfSlot(nodes.SlotLimit());
  r.stateOfNode.reserve(nodes.size());
  for (const NodeEntry& e : nodes) {
    positionOfSlot[e.Slot()] = static_cast<uint32_t>(r.stateOfNode.size());
    if (IsStateKind(e.m_node.m_kind)) {
      r.stateOfNode.push_back(static_cast<int32_t>(r.states.size()));
      r.states.push_back(&e);
    } else {
      r.stateOfNode.push_back(-1);
    }
  }
  const size_t s = r.states.size();
  std::vector<double> leaving(s, 0.0);
  std::vector<uint32_t> count(s + 1, 0);
  r.improper.assign(s, false);
  for (const ArcEntry& a : network.Arcs()) {
    const int32_t from = r.stateOfNode[positionOfSlot[a.m_fromSlot]];
    const int32_t to = r.stateOfNode[positionOfSlot[a.m_toSlot]];
    if (from < 0 || a.m_fromSlot == a.m_toSlot) continue;
    const double p = a.m_arc.m_prob;
    // Summed in arc-list order, as the propagation takes them away.
    leaving[from] = leaving[from] + p;
    if (p < 0.0 || std::isnan(p)) r.improper[from] = true;
    if (to >= 0) ++count[from + 1];
  }
  std::partial_sum(count.begin(), count.end(), count.begin());
  r.rowStart = count;
  r.target.resize(count[s]);
  r.prob.resize(count[s]);
  std::vector<uint32_t> next(count.begin(), count.end() - 1);
  for (const ArcEntry& a : network.Arcs()) {
    const int32_t from = r.stateOfNode[positionOfSlot[a.m_fromSlot]];
    const int32_t to = r.stateOfNode[positionOfSlot[a.m_toSlot]];
    if (from < 0 || to < 0 || from == to) continue;
    const uint32_t at = next[from]++;
    r.target[at] = static_cast<uint32_t>(to);
    r.prob[at] = a.m_arc.m_prob;
  }
  // Each row by target; a pair has at most one arc, so no two entries tie.
  std::vector<uint32_t> order;
  std::vector<uint32_t> target;
  std::vector<double> prob;
  for (size_t i = 0; i < s; ++i) {
    const uint32_t b = r.rowStart[i], e = r.rowStart[i + 1];
    if (std::is_sorted(r.target.begin() + b, r.target.begin() + e)) continue;
    order.resize(e - b);
    std::iota(order.begin(), order.end(), b);
    std::sort(order.begin(), order.end(),
              [&](uint32_t x, uint32_t y) { return r.target[x] < r.target[y]; });
    target.clear();
    prob.clear();
    for (const uint32_t o : order) {
      target.push_back(r.target[o]);
      prob.push_back(r.prob[o]);
    }
    std::copy(target.begin(), target.end(), r.target.begin() + b);
    std::copy(prob.begin(), prob.end(), r.prob.begin() + b);
  }
  r.remainder.resize(s);
  for (size_t i = 0; i < s; ++i) {
    r.remainder[i] = 1.0 - leaving[i];
    if (!(r.remainder[i] >= 0.0)) r.improper[i] = true;
  }
  return r;
}

QString NulRefusal(const ChainRows& rows, const CNetwork* everyName) {
  const auto refusal = [](const std::string& name) {
    return Text(formats_text::kNulInName).arg(Quoted(name));
  };
  const auto holdsNul = [](const std::string& text) {
    return text.find('\0') != std::string::npos;
  };
  if (everyName) {
    for (const NodeEntry& e : everyName->Nodes())
      if (holdsNul(e.m_node.m_name)) return refusal(e.m_node.m_name);
    for (const ArcEntry& a : everyName->Arcs())
      if (holdsNul(a.m_arc.m_var)) return refusal(a.m_arc.m_var);
    return {};
  }
  for (const NodeEntry* e : rows.states)
    if (holdsNul(e->m_node.m_name)) return refusal(e->m_node.m_name);
  return {};
}

QString StateLabel(const ChainRows& rows, size_t state) {
  const std::string& name = rows.states[state]->m_node.m_name;
  if (name.empty()) return Text(formats_text::kStateByNumber).arg(state);
  return Quoted(name);
}

namespace {

// At most ten states by name, then how many more.
QString NameList(const ChainRows& rows, const std::vector<size_t>& states) {
  constexpr size_t kShown = 10;
  QStringList names;
  for (size_t k = 0; k < states.size() && k < kShown; ++k) names << StateLabel(rows, states[k]);
  QString list = names.join(Text(formats_text::kListSeparator));
  if (states.size() > kShown)
    list += QStringLiteral(" ") + Text(formats_text::kMoreStates).arg(states.size() - kShown);
  return list;
}

}  // namespace

QString ImproperRowsWarning(const ChainRows& rows) {
  std::vector<size_t> bad;
  for (size_t i = 0; i < rows.StateCount(); ++i)
    if (rows.improper[i]) bad.push_back(i);
  if (bad.empty()) return {};
  return Text(formats_text::kImproperRows).arg(NameList(rows, bad));
}

QString SharedNamesWarning(const ChainRows& rows) {
  std::unordered_map<std::string_view, size_t> first;
  std::vector<bool> reported(rows.StateCount(), false);
  std::vector<size_t> shared;
  for (size_t i = 0; i < rows.StateCount(); ++i) {
    const auto [it, fresh] = first.emplace(rows.states[i]->m_node.m_name, i);
    if (fresh || reported[it->second]) continue;
    reported[it->second] = true;
    shared.push_back(it->second);
  }
  if (shared.empty()) return {};
  return Text(formats_text::kSharedNames).arg(NameList(rows, shared));
}
