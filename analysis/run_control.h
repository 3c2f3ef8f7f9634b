#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "chain_analysis.h"

// Thrown inside a run when the caller's cancel flag is seen raised; the run's
// entry point catches it.
struct AnalysisCancelled {};

// The cancel flag and the progress function as the steps of one run use
// them. Loops call Tick() per item: the flag is read every few thousand
// items, so that a raised flag stops a run within a few milliseconds even
// in one long pass.
//
// A run also owns at most one helper thread, started when a step first
// splits its work and kept until the run ends: a power iteration makes up to
// a thousand products, and a thread per product would cost more than half
// of each.
class RunControl {
 public:
  explicit RunControl(const AnalysisControl& control);
  ~RunControl();
  RunControl(const RunControl&) = delete;
  RunControl& operator=(const RunControl&) = delete;

  void Tick() {
    if (++m_ticks % kTicksPerCheck == 0) Check();
  }
  void Check() const {
    if (m_control.cancel && m_control.cancel->load(std::memory_order_relaxed))
      throw AnalysisCancelled{};
  }
  // Whether the caller can stop the run. One that cannot (the command-line
  // tool) may use steps that cannot be interrupted at any size.
  bool Cancellable() const { return m_control.cancel != nullptr; }
  int64_t MaxAbsorptionEntries() const { return m_control.maxAbsorptionEntries; }
  int32_t MaxDenseClass() const { return m_control.maxDenseClass; }
  // The run is in the part from `begin` to `end` of the whole, `fraction` of
  // the way through it.
  void Progress(double begin, double end, double fraction) const {
    Check();
    if (m_control.progress) m_control.progress(begin + (end - begin) * fraction);
  }

  // Starts `task` on the helper thread and returns; one task at a time.
  void RunBeside(std::function<void()> task);
  // Waits for the task started last; rethrows what it threw.
  void WaitBeside();

 private:
  struct Helper;
  static constexpr uint32_t kTicksPerCheck = 4096;
  const AnalysisControl& m_control;
  uint32_t m_ticks = 0;
  std::unique_ptr<Helper> m_helper;
};
