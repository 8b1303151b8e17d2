// STL files written in tests: packed and text twins of the same triangles.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "common/point3d.h"

namespace vornak::testing_stl {

struct Tri {
  Point3D n, a, b, c;
};

// The packed form, with a header whose count says `announced` triangles (not always the truth).
inline std::string BinaryStlAnnouncing(const std::vector<Tri>& tris, uint32_t announced,
                                       const std::string& header = "binary test model") {
  std::string out = header;
  out.resize(80, '\0');
  auto put32 = [&out](uint32_t u) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
  };
  put32(announced);
  for (const Tri& t : tris) {
    for (const Point3D& p : {t.n, t.a, t.b, t.c})
      for (double v : {p.x, p.y, p.z}) put32(std::bit_cast<uint32_t>(static_cast<float>(v)));
    out.append(2, '\0');
  }
  return out;
}

inline std::string BinaryStl(const std::vector<Tri>& tris, const std::string& header = "binary test model") {
  return BinaryStlAnnouncing(tris, static_cast<uint32_t>(tris.size()), header);
}

// 17 significant digits bring every double back exactly, so a twin of float values reads the same.
inline std::string AsciiStl(const std::vector<Tri>& tris) {
  auto p3 = [](const Point3D& p) {
    return FormatGeneral(p.x, 17) + " " + FormatGeneral(p.y, 17) + " " + FormatGeneral(p.z, 17);
  };
  std::string out = "solid twin\n";
  for (const Tri& t : tris) {
    out += "  facet normal " + p3(t.n) + "\n    outer loop\n";
    for (const Point3D& v : {t.a, t.b, t.c}) out += "      vertex " + p3(v) + "\n";
    out += "    endloop\n  endfacet\n";
  }
  return out + "endsolid twin\n";
}

}  // namespace vornak::testing_stl
