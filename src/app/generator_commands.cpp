// Generator commands of the router: Generate2 and Generate3, both always enabled, each an undo step.
#include <algorithm>

#include "app/session.h"
#include "resources/command_ids.h"

namespace vornak {

std::string NetworkSummary(const CDorvelDoc& doc) {
  const CBoneTree* t = doc.m_pBoneTree.get();
  if (!t) return "no member network";
  const size_t restrained =
      std::count_if(t->m_aRestraints.begin(), t->m_aRestraints.end(), [](int32_t r) { return r != 0; });
  return std::to_string(t->m_aNodes.size()) + " nodes, " + std::to_string(t->m_aMembers.size()) +
         " members, " + std::to_string(restrained) + " restrained nodes";
}

std::function<void()> Generator(CDorvelDoc& doc, const char* name, std::function<void()> run) {
  // The form parameter dialogs change the parameters and the model size along with the network.
  const unsigned scope = kUndoNetwork | kUndoParameters | kUndoSettings;
  return Recorded(doc, name, scope, [&doc, name, run = std::move(run)] {
    const uint64_t changes = doc.ChangeCount();
    const CBoneTree* before = doc.m_pBoneTree.get();
    run();
    if (doc.ChangeCount() != changes || doc.m_pBoneTree.get() != before)
      doc.ReportStatus(std::string(name) + ": " + NetworkSummary(doc));
  });
}

void RegisterGeneratorCommands(Session& s) {
  CDorvelDoc& doc = s.Doc();
  s.Router().Add(ID_GENERATE2, {Generator(doc, "Generate2", [&doc] { doc.OnGenerate2(); }), {}, {}});
  s.Router().Add(ID_GENERATE3, {Generator(doc, "Generate3", [&doc] { doc.OnGenerate3(); }), {}, {}});
}

}  // namespace vornak
