// Form Finding on the router: enabled once the design has a member network, and one step of the
// history (the network with its sizing, the control net and the model box come back together).
#include "app/session.h"
#include "document/form_finding_command.h"
#include "document/undo_history.h"
#include "resources/command_ids.h"

namespace vornak {

void RegisterFormFindingCommands(Session& s) {
  CDorvelDoc& doc = s.Doc();
  s.Router().Add(ID_FORM_FINDING,
                 {Recorded(doc, "Form Finding", kUndoNetwork | kUndoControlNet | kUndoSettings,
                           [&doc] { OnFormFinding(doc); }),
                  [&doc] { return doc.m_pBoneTree && !doc.m_pBoneTree->m_aNodes.empty(); },
                  {}});
}

}  // namespace vornak
