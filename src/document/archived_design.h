// The part of a document the .dvl archive holds, in one value, so that Open takes it over as a whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/tree_input.h"
#include "optimise/bone_tree.h"
#include "surface/surface_mesh.h"

namespace vornak {

// Every field an archive read sets belongs here and nowhere else: a field added to the document
// instead would keep the previous design's value across an Open.
struct ArchivedDesign {
  std::unique_ptr<CSurfaceMesh> m_pSurface;
  int32_t m_nPatchNumber = 10;
  int32_t m_bEdgeConstraint = 1;
  std::vector<int32_t> m_aEdgePoints;
  int32_t m_bKeepConnections = 0;  // not stored: a read sets it from the link count
  int32_t m_nLinkCount = 0;
  std::vector<int32_t> m_pLinkTags;  // m_nLinkCount entries, or empty
  int32_t m_nLoadScale = 100;
  double m_dModelSizeX = 20.0;
  double m_dModelSizeY = 20.0;
  double m_dModelSizeZ = 20.0;
  int32_t m_bAutoOptimize = 1;
  std::unique_ptr<TreeInput> m_pTreeInput;
  std::unique_ptr<CBoneTree> m_pBoneTree;
};

}  // namespace vornak
