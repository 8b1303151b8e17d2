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
  NormaliseStlNetwork(net);
  return 0;
}
