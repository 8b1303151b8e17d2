// The texts of the result report and of the DXF export of the sized members.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/tree_input.h"
#include "surface/facet.h"

namespace vornak {

// The "Confirm optimizing result" text. input may be null (the result is unknown); para is para.txt's
// content in automatic mode, or null when it could not be read.
std::string ResultReportText(const TreeInput* input, bool automatic, const std::string* para);

// The DXF file: one 3DFACE per face, coordinates multiplied by scale (millimetres per model unit).
std::string DxfText(const std::vector<std::unique_ptr<CFacet>>& faces, double scale);

}  // namespace vornak
