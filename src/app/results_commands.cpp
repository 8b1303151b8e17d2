// The results display's commands in the router, with their enabling and check marks beside them.
#include "app/session.h"

namespace vornak {

void RegisterResultsCommands(Session& s) {
  CDorvelView& view = s.View();
  for (int id : CDorvelView::ResultsCommandIds()) {
    CommandHandler h;
    h.run = [&view, id] { view.OnResultsCommand(id); };
    h.enabled = [&view, id] { return view.IsResultsCommandEnabled(id); };
    if (CDorvelView::HasResultsCheckMark(id))
      h.checked = [&view, id] { return view.IsResultsCommandChecked(id); };
    s.Router().Add(id, std::move(h));
  }
}

}  // namespace vornak
