// "Generating Form Full Parameter": every form generation value as a number, opened from the short
// dialog's small button.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "formgen/form_parameter_dialog.h"
#include "platform/dialog_model.h"

namespace vornak {

class FormFullParameterDialog : public DialogModel {
 public:
  enum Field {
    kModelSizeX,
    kModelSizeY,
    kModelSizeZ,
    kSeed,
    kMaxNodes,
    kStartText,
    kZoneLength1,
    kZoneLength2,
    kZoneLength3,
    kZoneLength4,
    kLengthRandomness,
    kMinLengthRatio,
    kAngle,
    kAngleRandomness,
    kMinAngleRatio,
    kYmax,
  };

  std::string Title() const override { return "Generating Form Full Parameter"; }

  // From the short dialog's current values.
  void FillFrom(const FormParameterDialog& s);
  std::optional<FieldError> Validate() override;
  // On OK these values replace the short dialog's.
  void ApplyTo(FormParameterDialog& s) const;

  // Shown fields, as typed.
  std::string modelSizeText;
  std::string seedText;
  std::string maxNodesText;
  std::string startText;  // no range check: each token is read as a number, 0 when it is none
  std::string zoneLengthText;
  std::string ddeltaText;
  std::string dminlenText;
  std::string angleText;
  std::string dangleText;
  std::string dminangText;

  // Values: read from the shown fields by Validate; y and z, zone lengths 2 to 4 and ymax carried.
  std::array<double, 3> modelSize{20.0, 20.0, 20.0};
  int seed = 200;
  int maxNodes = 5000;
  std::array<double, 4> zoneLengths{0.08, 0.1, 0.1, 0.1};
  double ddelta = 0.3;
  double dminlen = 0.02;
  double angle = 40.0;
  double dangle = 0.3;
  double dminang = 0.02;
  double ymax = 1.0;
};

}  // namespace vornak
