// The application settings the document reads: shape choice, patch degrees of new surfaces, the
// application directory and the folder of the exchange files.
#pragma once

#include <string>

#include "surface/initial_shapes.h"

namespace vornak {

struct AppSettings {
  int m_nShape = kShapeVault;  // an InitialShapeKind
  int m_nControlU = 3;         // patch degrees of new surfaces, 3..10
  int m_nControlV = 3;
  std::string m_strAppDir;  // ends with a path separator
  // Where the exchange files go (ends with a separator); empty: the application directory.
  std::string m_strExchangeDir;
};

}  // namespace vornak
