// Dialogs on the command line: the command fills the model; a refused value prints the standard message.
#include "cli/cli_host.h"

namespace vornak {

bool CliHost::RunDialog(DialogModel& model) {
  if (answer && !answer(model)) return false;
  if (auto error = model.Validate()) {
    MessageBox(error->message);
    ++refusals;
    return false;
  }
  return true;
}

}  // namespace vornak
