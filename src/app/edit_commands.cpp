// Routing of the document's editing commands, with their enabling rules.
#include "app/session.h"
#include "resources/command_ids.h"

namespace vornak {

void RegisterEditCommands(Session& s) {
  CDorvelDoc& doc = s.Doc();
  CDorvelView& view = s.View();
  CommandRouter& r = s.Router();
  // The load commands act on the nodes selected in the load-editing mode.
  auto loadEnabled = [&view, &doc] { return view.editMode == 6 && doc.m_nPicked != -1; };
  r.Add(ID_DOCUMENT_SETTING, {[&doc] { doc.OnDocumentSetting(); }});
  r.Add(ID_EDIT_UNDO, {[&doc] { doc.OnUndo(); }, [&doc] { return doc.CanUndo(); }});
  r.Add(ID_ADD_LOAD, {[&doc] { doc.OnAddLoad(); }, loadEnabled});
  r.Add(ID_ADD_VERTICAL_LOAD, {[&doc] { doc.OnAddVerticalLoad(); }, loadEnabled});
  r.Add(ID_REMOVE_LOAD, {[&doc] { doc.OnRemoveLoad(); }, loadEnabled});
  r.Add(ID_EDIT_HOLE, {[&doc] { doc.OnEditHole(); }});
}

}  // namespace vornak
