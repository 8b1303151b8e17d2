// Dialog models of the application: Initial Shape, Environment Setting and About.
#pragma once

#include <optional>
#include <string>

#include "platform/dialog_model.h"
#include "surface/initial_shapes.h"

namespace vornak {

// A choice button per initial shape (InitialShapes()) and Cancel; a button ends the dialog at once with
// its choice.
class InitialShapeDialog : public DialogModel {
 public:
  std::string Title() const override { return "Initial Shape"; }
  void OnChoice(int shape) { choice = shape; }
  int choice = -1;  // an InitialShapeKind; -1 none
};

class EnvironmentSettingDialog : public DialogModel {
 public:
  enum Field { kU, kV };
  std::string Title() const override { return "Environment Setting"; }
  std::optional<FieldError> Validate() override {
    if (auto e = CheckIntRange(uN, 3, 10, u)) return FieldError{*e, kU};
    if (auto e = CheckIntRange(vN, 3, 10, v)) return FieldError{*e, kV};
    return std::nullopt;
  }
  std::string uN, vN;
  int u = 3, v = 3;
};

class AboutDialog : public DialogModel {
 public:
  std::string Title() const override { return "About Vornak-2w"; }
  std::string version = "Vornak-2w V1.0";
  std::string credits =
      "Free-form shell roofs and their structure: Bezier surfaces, member networks grown on them, loads\n"
      "and member sizing.";
};

}  // namespace vornak
