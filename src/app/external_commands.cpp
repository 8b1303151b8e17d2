// Routing of the commands that run the external programs and present their results.
#include "app/session.h"
#include "resources/command_ids.h"

namespace vornak {

void RegisterExternalCommands(Session& s) {
  CDorvelDoc& doc = s.Doc();
  CommandRouter& r = s.Router();
  const unsigned scope = kUndoNetwork | kUndoParameters | kUndoSettings;
  r.Add(ID_GENERATE, {Generator(doc, "Generate", [&doc] { doc.OnGenerate(); })});
  // The step keeps the network with its sections and faces and the results of the run.
  r.Add(ID_OPTIMIZE, {Recorded(doc, "Optimize", scope | kUndoResults, [&doc] { doc.OnOptimize(); })});
  r.Add(ID_CONFIRM_RESULT, {[&doc] { doc.OnConfirmResult(); }});
  r.Add(ID_EXPORT_DXF, {[&doc] { doc.OnExportDxf(); }});
  r.Add(ID_TEST_DXF, {[&doc] { doc.OnTestDxf(); }});
}

}  // namespace vornak
