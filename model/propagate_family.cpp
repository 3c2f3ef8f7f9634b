// A family of networks that differ only in their arcs' probabilities. The
// step below forms, for each member, exactly the sums of the engine's
// kernels (propagate_kernels.cpp), operation for operation; the model is
// compiled without floating-point contraction, and nothing here may reorder
// a sum. Members only run side by side.

#include "propagate_family.h"

#include <algorithm>
#include <stdexcept>

#include "network.h"
#include "propagate_engine.h"

using namespace propagation;

namespace {

constexpr size_t K = PropagationFamily::kLanes;

// The members' values of one place or one arc, side by side: each operation
// on it is the same IEEE operation on every member, and whether the
// processor does them one by one or at once changes no bit.
typedef double Lanes __attribute__((vector_size(K * sizeof(double)), aligned(sizeof(double))));
static_assert(sizeof(Lanes) == K * sizeof(double));

// One step of every member over all places. Built twice where the compiler
// can: for processors with 256-bit vectors (all members in one operation)
// and for any other (the same operations, pairwise or one by one); the
// program picks one when it starts.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void StepLanes(const Base& t, const double* outProb, const double* inProb, double step,
               const double* before, double* after, double* time) {
  const uint32_t* outStart = t.outStart.get();
  const uint32_t* inStart = t.inStart.get();
  const uint32_t* inSource = t.inSource.get();
  // Vectors alias their element type, and Lanes asks only for a double's
  // alignment: the arrays of doubles are read as vectors where they lie.
  using At = const Lanes*;
  const Lanes zero = {};
  for (size_t k = 0; k < t.places; ++k) {
    const Lanes p = *At(before + k * K);
    Lanes outflow = zero;
    for (uint32_t e = outStart[k], last = outStart[k + 1]; e < last; ++e) {
      const Lanes f = p * *At(outProb + e * K);
      outflow = outflow - f;
    }
    Lanes inflow = zero;
    for (uint32_t e = inStart[k], last = inStart[k + 1]; e < last; ++e) {
      const Lanes f = *At(before + size_t{inSource[e]} * K) * *At(inProb + e * K);
      inflow = f + inflow;
    }
    const Lanes d = outflow + inflow;
    *reinterpret_cast<Lanes*>(after + k * K) = p + d;
    const Lanes steps = zero + step;
    Lanes* tm = reinterpret_cast<Lanes*>(time + k * K);
    *tm = *tm + steps * d;
  }
}

}  // namespace

PropagationFamily::PropagationFamily(const CNetwork& network) {
  CPropagationEngine::State s;
  s.Build(network);
  m_shape = s.MakeJob();
  // A fresh layout puts each arc in its source's and its target's group in
  // arc-list order: the places it was given are found by the same walk.
  const Base& t = *s.base;
  std::vector<uint32_t> outNext(t.outStart.get(), t.outStart.get() + t.places);
  std::vector<uint32_t> inNext(t.inStart.get(), t.inStart.get() + t.places);
  m_outPos.reserve(t.arcs);
  m_inPos.reserve(t.arcs);
  for (const ArcEntry& a : network.Arcs()) {
    m_outPos.push_back(outNext[s.slotToPlace[a.m_fromSlot]]++);
    m_inPos.push_back(inNext[s.slotToPlace[a.m_toSlot]]++);
  }
}

PropagationFamily::~PropagationFamily() = default;

size_t PropagationFamily::NodeCount() const {
  return m_shape->NodeCount();
}

PropagationFamily::Batch::Batch(const PropagationFamily& family)
    : m_family(&family),
      m_outProb(family.ArcCount() * K, 0.0),
      m_inProb(family.ArcCount() * K, 0.0) {}
PropagationFamily::Batch::~Batch() = default;
PropagationFamily::Batch::Batch(Batch&&) noexcept = default;

void PropagationFamily::Batch::SetArcProbabilities(size_t lane, std::span<const double> prob) {
  const PropagationFamily& f = *m_family;
  if (lane >= K || prob.size() != f.m_outPos.size())
    throw std::invalid_argument("SetArcProbabilities: one probability per arc, lane below kLanes");
  for (size_t a = 0; a < prob.size(); ++a) {
    m_outProb[f.m_outPos[a] * K + lane] = prob[a];
    m_inProb[f.m_inPos[a] * K + lane] = prob[a];
  }
}

bool PropagationFamily::Batch::Run(size_t count, int32_t steps, const std::atomic<bool>* cancel,
                                   std::span<PropagationResults> out) {
  if (count == 0 || count > K || out.size() < count)
    throw std::invalid_argument("PropagationFamily::Batch::Run: 1 to kLanes members");
  const Data& d = *m_family->m_shape->m_data;
  const size_t n = d.placeOf.size();
  if (steps <= 0 || n == 0) {
    // Only the start, which no probability changes.
    PropagationControl control;
    control.cancel = cancel;
    for (size_t l = 0; l < count; ++l)
      if (!m_family->m_shape->Run(steps, control, out[l])) return false;
    return true;
  }
  const Base& t = *d.base;
  for (auto& p : m_prob) p.assign(t.places * K, 0.0);
  m_time.assign(t.places * K, 0.0);
  const double share = d.start.Share();
  for (size_t k = 0; k < n; ++k)
    for (size_t l = 0; l < K; ++l) m_prob[0][d.placeOf[k] * K + l] = d.initial[k] ? 1.0 : share;
  for (int32_t step = 1; step <= steps; ++step) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return false;
    StepLanes(t, m_outProb.data(), m_inProb.data(), static_cast<double>(step),
              m_prob[(step - 1) & 1].data(), m_prob[step & 1].data(), m_time.data());
  }
  const std::vector<double>& result = m_prob[steps & 1];
  for (size_t l = 0; l < count; ++l) {
    PropagationResults& r = out[l];
    r.prob.resize(n);
    r.time.resize(n);
    for (size_t k = 0; k < n; ++k) {
      const size_t at = d.placeOf[k] * K + l;
      double tm = m_time[at];
      const double p = result[at];
      if (tm > 0.0 && p > 0.0) tm = tm / p;
      r.prob[k] = p;
      r.time[k] = tm;
    }
    r.steps = steps;
  }
  return true;
}
