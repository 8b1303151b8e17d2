// App commands of the router (handlers arrive with their subsystem).
#include "app/session.h"

namespace vornak {

void RegisterAppCommands(Session&) {}

}  // namespace vornak
