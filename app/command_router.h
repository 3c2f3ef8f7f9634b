#pragma once

#include <vector>

#include "command_target.h"

// Offers each command to its targets in order (view, document, frame,
// application); the first target that handles it wins. A command that no
// target claims in its update handler is disabled.
class CCommandRouter {
 public:
  void SetTargets(std::vector<CCmdTarget*> targets) { m_targets = std::move(targets); }

  // The command's state; disabled and unchecked when nobody handles it.
  CCmdUI Update(int id) const;
  // Runs the command when it is enabled; false when it was not run.
  bool Execute(int id);

 private:
  std::vector<CCmdTarget*> m_targets;
};
