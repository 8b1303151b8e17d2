// Folding a rename sequence into one map from first to last label.
#include "formgen/node_renames.h"

#include <unordered_map>

namespace vornak {

void NodeRenames::Apply(std::vector<BoneMember>& members, std::vector<BoneTriangle>& triangles) const {
  if (renames_.empty()) return;
  // final[x]: what a label x held just before rename i ends as. Rename i (x -> y) makes
  // final[x] = final[y] as seen after it; walking backwards builds that for rename 0.
  std::unordered_map<int32_t, int32_t> final;
  final.reserve(renames_.size() * 2);
  for (auto it = renames_.rbegin(); it != renames_.rend(); ++it) {
    auto to = final.find(it->second);
    final[it->first] = to == final.end() ? it->second : to->second;
  }
  auto map = [&final](int32_t& label) {
    auto it = final.find(label);
    if (it != final.end()) label = it->second;
  };
  for (BoneMember& m : members) {
    map(m.node1);
    map(m.node2);
  }
  for (BoneTriangle& t : triangles) {
    map(t.a);
    map(t.b);
    map(t.c);
  }
}

}  // namespace vornak
