// The form generator's growth: a branching network grown from the starting points on the lower edge of
// the parameter square up to its upper edge.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/point3d.h"
#include "common/random.h"
#include "tree_files.h"

namespace vornak::tree {

// The network in parameters: node (u, v, 0) and members as pairs of 0-based node numbers.
struct GrownNetwork {
  std::vector<Point3D> nodes;
  std::vector<std::array<int, 2>> members;
  int generations = 0;
  int components = 0;         // connected parts after the ground links (1 for a connected network)
  bool limitReached = false;  // npmax stopped the growth
};

struct GrowthReport {
  // Called after every generation with its number (1-based) and the network's size then.
  std::function<void(int generation, size_t nodes, size_t members, size_t tips)> generation;
  // Remarks on the input that did not stop the run (a starting point that cannot be a node, ...).
  std::function<void(const std::string&)> note;
};

// The zone length at v: y = v * ymax, and the length is interpolated linearly between the values
// delta[k] given for y = k (k = 0..3); below y = 0 it is delta[0], above y = 3 delta[3].
double ZoneLength(const TreeParameters& p, double v);

// Grows the network. The generator is seeded with initran first; the draws depend only on the input.
GrownNetwork GrowNetwork(const TreeParameters& p, RandomGenerator& random, const GrowthReport& report);

}  // namespace vornak::tree
