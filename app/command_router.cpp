#include "command_router.h"

CCmdUI CCommandRouter::Update(int id) const {
  for (CCmdTarget* target : m_targets) {
    if (!target) continue;
    CCmdUI ui;
    if (target->OnUpdateCommand(id, ui)) return ui;
  }
  return CCmdUI{false, false};
}

bool CCommandRouter::Execute(int id) {
  if (!Update(id).enabled) return false;
  for (CCmdTarget* target : m_targets) {
    if (target && target->OnCommand(id)) return true;
  }
  return false;
}
