// The Document Setting values and the model box, as two values the undo history copies whole.
#pragma once

#include <cstdint>

#include "common/point3d.h"

namespace vornak {

// The Document Setting values an archive read sets (part of ArchivedDesign). A setting added here is
// undone and redone with the others.
struct ArchivedSettings {
  int32_t m_nPatchNumber = 10;
  int32_t m_bEdgeConstraint = 1;
  int32_t m_bKeepConnections = 0;  // not stored: a read sets it from the link count
  int32_t m_nLoadScale = 100;
  double m_dModelSizeX = 20.0;
  double m_dModelSizeY = 20.0;
  double m_dModelSizeZ = 20.0;
  int32_t m_bAutoOptimize = 1;
  friend bool operator==(const ArchivedSettings&, const ArchivedSettings&) = default;
};

// The model box and the Document Setting values the archive does not hold (the member scale lives in
// the profile). Undone and redone as one value, like ArchivedSettings.
struct UnarchivedSettings {
  Point3D m_ptMin{0, 0, 0};
  Point3D m_ptMax{1, 1, 0.2};
  Point3D m_ptCenter{0.5, 0.5, 0.1};
  int32_t m_iScaleMember = 0;
  int32_t m_nMemberScale = 25;
  friend bool operator==(const UnarchivedSettings&, const UnarchivedSettings&) = default;
};

}  // namespace vornak
