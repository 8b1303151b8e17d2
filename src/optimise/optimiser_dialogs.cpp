// The optimiser parameter dialog: integers everywhere, a range only on the members sized up at once.
#include "optimise/optimiser_dialogs.h"

#include "common/number_format.h"

namespace vornak {

void OptimiserParameterDialog::FillFrom(const TreeInput& t, bool automaticSolving) {
  automatic = automaticSolving;
  flange = t.flangeType;
  thickness = FormatInt(t.thickness);
  width1 = FormatInt(t.width1);
  width2 = FormatInt(t.width2);
  width3 = FormatInt(t.width3);
  depth = FormatInt(t.depth);
  coverage = FormatInt(t.coverageRate);
  multiup = FormatInt(t.multiup);
}

std::optional<FieldError> OptimiserParameterDialog::Validate() {
  const std::string* fields[] = {&thickness, &width1, &width2, &width3, &depth, &coverage};
  for (int i = 0; i < 6; ++i)
    if (auto e = CheckInt(*fields[i], values[i])) return FieldError{*e, i};
  if (auto e = CheckIntRange(multiup, 1, 65000, values[kMultiup])) return FieldError{*e, kMultiup};
  return std::nullopt;
}

// The depth each flange button fills in. Copied from strings, not assigned from literals: GCC 12 warns
// falsely (-Wrestrict) on the inlined assignment of a one-character literal.
const std::string kSingleFlangeDepth = "0";
const std::string kDoubleFlangeDepth = "500";

void OptimiserParameterDialog::OnSingleClicked() {
  flange = 0;
  depth = kSingleFlangeDepth;
}

void OptimiserParameterDialog::OnDoubleClicked() {
  flange = 1;
  depth = kDoubleFlangeDepth;
}

void OptimiserParameterDialog::ApplyTo(TreeInput& t, bool& automaticSolving) const {
  automaticSolving = automatic;
  t.flangeType = flange;
  t.thickness = values[kThickness];
  t.width1 = values[kWidth1];
  t.width2 = values[kWidth2];
  t.width3 = values[kWidth3];
  t.depth = values[kDepth];
  t.coverageRate = values[kCoverage];
  t.multiup = values[kMultiup];
}

}  // namespace vornak
