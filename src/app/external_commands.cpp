// Routing of the commands that run the external programs and present their results.
#include "app/session.h"
#include "resources/command_ids.h"

namespace vornak {

void RegisterExternalCommands(Session& s) {
  CDorvelDoc& doc = s.Doc();
  CommandRouter& r = s.Router();
  r.Add(ID_GENERATE, {[&doc] { doc.OnGenerate(); }});
  r.Add(ID_OPTIMIZE, {[&doc] { doc.OnOptimize(); }});
  r.Add(ID_CONFIRM_RESULT, {[&doc] { doc.OnConfirmResult(); }});
  r.Add(ID_EXPORT_DXF, {[&doc] { doc.OnExportDxf(); }});
  r.Add(ID_TEST_DXF, {[&doc] { doc.OnTestDxf(); }});
}

}  // namespace vornak
