// The view's commands in the router: each id runs the view's handler, with its check mark beside it.
#include "app/session.h"

namespace vornak {

void RegisterViewCommands(Session& s) {
  CDorvelView& view = s.View();
  for (int id : CDorvelView::CommandIds()) {
    CommandHandler h;
    h.run = [&view, id] { view.OnCommand(id); };
    if (CDorvelView::HasCheckMark(id)) h.checked = [&view, id] { return view.IsCommandChecked(id); };
    s.Router().Add(id, std::move(h));
  }
}

}  // namespace vornak
