// NodeRenames: a sequence of "node x becomes y" renames over members and triangles, applied in one sweep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/bone_records.h"

namespace vornak {

// Applying the renames one by one to every member end and triangle corner gives the same lists as
// Apply: a label's final value is found by folding the sequence from its end, so each rename costs
// O(1) and the lists are walked once.
class NodeRenames {
 public:
  void Add(int32_t from, int32_t to) { renames_.emplace_back(from, to); }
  bool Empty() const { return renames_.empty(); }
  size_t Size() const { return renames_.size(); }
  void Apply(std::vector<BoneMember>& members, std::vector<BoneTriangle>& triangles) const;

 private:
  std::vector<std::pair<int32_t, int32_t>> renames_;
};

}  // namespace vornak
