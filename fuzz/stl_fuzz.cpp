// Any bytes as an STL model, ASCII or binary: read, build the network, normalise; no crash, no leak.
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "surface/stl_reader.h"

using namespace vornak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  ReadStl(bytes, polygons, normals, 1.0);
  if (!StlCoordinatesFinite(polygons)) return 0;
  StlNetwork net;
  BuildStlNetwork(polygons, normals, net);
  for (const BoneMember& m : net.members)
    if (m.node1 < 0 || m.node2 < 0 || m.node1 >= static_cast<int>(net.nodes.size()) ||
        m.node2 >= static_cast<int>(net.nodes.size()))
      std::abort();  // every member must name built nodes
  // Read straight into the network (a binary model a piece at a time), the same network.
  StlNetwork direct;
  bool finite = false;
  ReadStlNetwork(bytes, direct, finite);
  if (!finite || direct.nodes != net.nodes || direct.members != net.members ||
      direct.triangles != net.triangles || direct.degenerate != net.degenerate)
    std::abort();
  NormaliseStlNetwork(net);
  return 0;
}
