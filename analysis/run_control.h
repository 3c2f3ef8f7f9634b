#pragma once

#include <cstdint>

#include "chain_analysis.h"

// Thrown inside a run when the caller's cancel flag is seen raised; the run's
// entry point catches it.
struct AnalysisCancelled {};

// The cancel flag and the progress function as the steps of one run use
// them. Loops call Tick() per item: the flag is read every few thousand
// items, so that a raised flag stops a run within a few milliseconds even
// in one long pass.
class RunControl {
 public:
  explicit RunControl(const AnalysisControl& control) : m_control(control) {}

  void Tick() {
    if (++m_ticks % kTicksPerCheck == 0) Check();
  }
  void Check() const {
    if (m_control.cancel && m_control.cancel->load(std::memory_order_relaxed))
      throw AnalysisCancelled{};
  }
  // The run is in the part from `begin` to `end` of the whole, `fraction` of
  // the way through it.
  void Progress(double begin, double end, double fraction) const {
    Check();
    if (m_control.progress) m_control.progress(begin + (end - begin) * fraction);
  }

 private:
  static constexpr uint32_t kTicksPerCheck = 4096;
  const AnalysisControl& m_control;
  uint32_t m_ticks = 0;
};
