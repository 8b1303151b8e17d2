// tree.exe's inputs from any bytes: tree.txt and surf.txt (split at the first NUL byte), read, and when
// both are sound a small network grown and mapped onto the surface.
#include <algorithm>
#include <string>

#include "common/random.h"
#include "tree_files.h"
#include "tree_growth.h"
#include "tree_surface.h"

using namespace vornak;
using namespace vornak::tree;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  size_t cut = all.find('\0');
  std::string tree = all.substr(0, cut);
  std::string surf = cut == std::string::npos ? std::string() : all.substr(cut + 1);
  TreeParameters p;
  std::string error;
  if (!ParseTreeFile(tree, p, error)) return 0;
  SurfacePatches patches;
  bool haveSurface = !surf.empty() && ParseSurfaceFile(surf, patches, error);
  p.npmax = std::min(p.npmax, 200);
  RandomGenerator random;
  GrownNetwork net = GrowNetwork(p, random, GrowthReport{});
  if (haveSurface) {
    PatchSurface surface(std::move(patches));
    for (const Point3D& n : net.nodes) surface.At(n.x, n.y);
  }
  return 0;
}
