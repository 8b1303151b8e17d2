// Form Finding on the router: enabled once the design has a member network.
#include "app/session.h"
#include "document/form_finding_command.h"
#include "resources/command_ids.h"

namespace vornak {

void RegisterFormFindingCommands(Session& s) {
  s.Router().Add(ID_FORM_FINDING,
                 {[&s] { OnFormFinding(s.Doc()); },
                  [&s] { return s.Doc().m_pBoneTree && !s.Doc().m_pBoneTree->m_aNodes.empty(); },
                  {}});
}

}  // namespace vornak
