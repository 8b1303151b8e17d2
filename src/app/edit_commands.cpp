// Edit commands of the router (handlers arrive with their subsystem).
#include "app/session.h"

namespace vornak {

void RegisterEditCommands(Session&) {}

}  // namespace vornak
