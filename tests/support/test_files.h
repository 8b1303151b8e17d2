// Small pieces the document, CLI and GUI tests share: a file's bytes, and the two-member arch they size.
#pragma once

#include <string>

#include "common/text_file.h"
#include "optimise/bone_tree.h"

namespace vornak {

// The whole file, or empty when it cannot be read.
inline std::string FileBytes(const std::string& path) {
  std::string b;
  ReadWholeFile(path, b);
  return b;
}

// Three nodes, the outer two restrained, two members and 10 kN down on the middle node.
inline void FillTwoMemberArch(CBoneTree& n) {
  n.m_aNodes = {{0, 0, 0, 0}, {0.5, 0, 0.2, 0}, {1, 0, 0, 0}};
  n.m_aRestraints = {255, 0, 255};
  n.m_aNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  n.m_aMembers = {{0, 1}, {1, 2}};
  n.m_aLoads = {{1, 1, 1, 0, 0, -10}};
}

}  // namespace vornak
