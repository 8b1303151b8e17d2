// The view's commands in the router: each id runs the view's handler, with its check mark beside it.
#include "app/session.h"

namespace vornak {

void RegisterViewCommands(Session& s) {
  CDorvelView& view = s.View();
  for (const ViewCommand& c : CDorvelView::Commands()) {
    CommandHandler h;
    h.run = [&view, run = c.run] { run(view); };
    if (c.checked) h.checked = [&view, checked = c.checked] { return checked(view); };
    s.Router().Add(c.id, std::move(h));
  }
}

}  // namespace vornak
