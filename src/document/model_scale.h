// Metres per model unit of a design, shared by every command that turns model lengths into metres.
#pragma once

#include "document/dorvel_doc.h"

namespace vornak {

// The scale opt.txt's scale line gives: the x model size of the parameters (the design's own x model
// size when it has no parameter record yet).
inline double MetresPerUnit(const CDorvelDoc& doc) {
  return doc.m_pTreeInput ? doc.m_pTreeInput->modelSize[0] : doc.m_dModelSizeX;
}

}  // namespace vornak
