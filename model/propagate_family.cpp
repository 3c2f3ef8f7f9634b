// A family of networks that differ only in their arcs' probabilities.

#include "propagate_family.h"

#include <algorithm>
#include <stdexcept>

#include "network.h"
#include "propagate_engine.h"

using namespace propagation;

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

PropagationFamily::Member PropagationFamily::MakeMember() const {
  return Member(*this);
}

PropagationFamily::Member::Member(const PropagationFamily& family) : m_family(&family) {
  const Data& shape = *family.m_shape->m_data;
  const Base& from = *shape.base;
  auto t = std::make_shared<Base>();
  t->places = from.places;
  t->arcs = from.arcs;
  t->classBegin = from.classBegin;
  const auto copy = [](const auto& source, size_t count) {
    using T = std::remove_reference_t<decltype(source[0])>;
    LargeArray<T> a(count);
    std::copy(source.get(), source.get() + count, a.get());
    return a;
  };
  t->outStart = copy(from.outStart, from.places + 1);
  t->inStart = copy(from.inStart, from.places + 1);
  t->inSource = copy(from.inSource, from.arcs + kPrefetchAhead);
  t->outProb = copy(from.outProb, from.arcs);
  t->inProb = copy(from.inProb, from.arcs);
  auto d = std::make_unique<Data>(Data{t, std::make_shared<ScratchPool>(), shape.places,
                                       shape.arcs, shape.units, shape.patchedPlace,
                                       shape.patchedTerms, shape.placeOf, shape.initial,
                                       shape.start});
  m_tables = std::move(t);
  m_job.reset(new PropagationJob(std::move(d)));
}

PropagationFamily::Member::~Member() = default;
PropagationFamily::Member::Member(Member&&) noexcept = default;

void PropagationFamily::Member::SetArcProbabilities(std::span<const double> prob) {
  const PropagationFamily& f = *m_family;
  if (prob.size() != f.m_outPos.size())
    throw std::invalid_argument("SetArcProbabilities: one probability per arc");
  double* out = m_tables->outProb.get();
  double* in = m_tables->inProb.get();
  for (size_t a = 0; a < prob.size(); ++a) {
    out[f.m_outPos[a]] = prob[a];
    in[f.m_inPos[a]] = prob[a];
  }
}

bool PropagationFamily::Member::Run(int32_t steps, const PropagationControl& control,
                                    PropagationResults& out) const {
  return m_job->Run(steps, control, out);
}
