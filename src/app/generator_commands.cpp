// Generator commands of the router: Generate2 and Generate3, both always enabled.
#include "app/session.h"
#include "resources/command_ids.h"

namespace vornak {

void RegisterGeneratorCommands(Session& s) {
  s.Router().Add(ID_GENERATE2, {[&s] { s.Doc().OnGenerate2(); }, {}, {}});
  s.Router().Add(ID_GENERATE3, {[&s] { s.Doc().OnGenerate3(); }, {}, {}});
}

}  // namespace vornak
