// The network of an STL model: node equality, members, normals, restraints and normalisation, with the
// hashed build checked against the literal linear searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "surface/stl_reader.h"
#include "tests/support/stl_fixtures.h"

namespace vornak {
namespace {

// The build exactly as the algorithm is written: a linear search for the first equal node and for an
// existing member.
StlNetwork LiteralNetwork(const std::vector<StlPolygon>& polygons, const std::vector<Point3D>& normals) {
  StlNetwork out;
  out.min = {3.4028234663852886e38, 3.4028234663852886e38, 3.4028234663852886e38};
  out.max = {-3.4028234663852886e38, -3.4028234663852886e38, -3.4028234663852886e38};
  for (size_t i = 0; i < polygons.size(); ++i) {
    // A degenerate triangle is undone whole: build it, and go back when it repeats a corner or has no area.
    const StlNetwork before = out;
    std::vector<int32_t> index;
    for (const Point3D& v : polygons[i]) {
      int32_t found = -1;
      for (size_t j = 0; j < out.nodes.size(); ++j) {
        const BoneNode& n = out.nodes[j];
        if (std::fabs(n.x - v.x) < 2.220446049250313e-16 && std::fabs(n.y - v.y) < 2.220446049250313e-16 &&
            std::fabs(n.z - v.z) < 2.220446049250313e-16) {
          found = static_cast<int32_t>(j);
          break;
        }
      }
      if (found < 0) {
        out.restraints.push_back(v.z < 0.01 ? 255 : 0);
        found = static_cast<int32_t>(out.nodes.size());
        out.nodes.push_back({v.x, v.y, v.z, 0});
        Point3D n = i < normals.size() ? normals[i] : Point3D{};
        double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        out.normals.push_back(len > 0 && std::isfinite(len) ? Point3D{n.x / len, n.y / len, n.z / len}
                                                            : StlPolygonNormal(polygons[i]));
      }
      out.min = {std::min(out.min.x, v.x), std::min(out.min.y, v.y), std::min(out.min.z, v.z)};
      out.max = {std::max(out.max.x, v.x), std::max(out.max.y, v.y), std::max(out.max.z, v.z)};
      index.push_back(found);
    }
    if (index.size() >= 3) {
      const StlPolygon& p = polygons[i];
      const Point3D n = Cross(p[1] - p[0], p[2] - p[0]);
      if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2] ||
          (n.x == 0 && n.y == 0 && n.z == 0)) {
        out = before;
        ++out.degenerate;
        continue;
      }
      out.triangles.push_back({index[0], index[1], index[2], 0});
      for (auto [a, b] :
           {std::pair{index[0], index[1]}, std::pair{index[1], index[2]}, std::pair{index[2], index[0]}}) {
        bool exists = false;
        for (const BoneMember& m : out.members)
          if ((m.node1 == a && m.node2 == b) || (m.node1 == b && m.node2 == a)) exists = true;
        if (!exists) out.members.push_back({a, b});
      }
    }
  }
  return out;
}

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

void ExpectSameNetwork(const StlNetwork& got, const StlNetwork& want, const std::string& what) {
  ASSERT_EQ(got.nodes.size(), want.nodes.size()) << what;
  for (size_t i = 0; i < want.nodes.size(); ++i) {
    ASSERT_TRUE(SameBits(got.nodes[i].x, want.nodes[i].x) && SameBits(got.nodes[i].y, want.nodes[i].y) &&
                SameBits(got.nodes[i].z, want.nodes[i].z))
        << what << ": node " << i;
  }
  EXPECT_EQ(got.restraints, want.restraints) << what;
  EXPECT_EQ(got.normals, want.normals) << what;
  EXPECT_EQ(got.members, want.members) << what;
  EXPECT_EQ(got.triangles, want.triangles) << what;
  EXPECT_EQ(got.min, want.min) << what;
  EXPECT_EQ(got.max, want.max) << what;
  EXPECT_EQ(got.degenerate, want.degenerate) << what;
}

TEST(StlNetwork, TwoTrianglesSharingAnEdge) {
  std::vector<StlPolygon> polygons = {{{0, 0, 0}, {10, 0, 0}, {10, 5, 2}},
                                      {{0, 0, 0}, {10, 5, 2}, {0, 5, 2}}};
  StlNetwork net;
  BuildStlNetwork(polygons, {{0, 0, 2}, {0, 3, 4}}, net);
  EXPECT_EQ(net.nodes.size(), 4u);
  EXPECT_EQ(net.members, (std::vector<BoneMember>{{0, 1}, {1, 2}, {2, 0}, {2, 3}, {3, 0}}));
  EXPECT_EQ(net.triangles, (std::vector<BoneTriangle>{{0, 1, 2, 0}, {0, 2, 3, 0}}));
  EXPECT_EQ(net.restraints, (std::vector<int32_t>{255, 255, 0, 0}));
  EXPECT_EQ(net.normals, (std::vector<Point3D>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0.6, 0.8}}));
  EXPECT_EQ(net.min, (Point3D{0, 0, 0}));
  EXPECT_EQ(net.max, (Point3D{10, 5, 2}));
}

TEST(StlNetwork, NormalisesIntoTheUnitSquareAlongTheLongerSide) {
  std::vector<StlPolygon> polygons = {{{3, 7, 1}, {13, 7, 1}, {13, 12, 3}}};
  StlNetwork net;
  BuildStlNetwork(polygons, {}, net);
  EXPECT_EQ(NormaliseStlNetwork(net), 10.0);
  ASSERT_EQ(net.nodes.size(), 3u);
  EXPECT_EQ(net.nodes[0], (BoneNode{0, 0, 0, 0}));
  EXPECT_EQ(net.nodes[1], (BoneNode{1, 0, 0, 0}));
  EXPECT_EQ(net.nodes[2], (BoneNode{1, 0.5, 0.2, 0}));
}

TEST(StlNetwork, RestraintsAreJudgedBeforeNormalisation) {
  // Heights 0.005..0.5 in a plan 0.1 wide: after normalisation every node is far above 0.01, and the
  // lowest one is still the only restrained one.
  std::vector<StlPolygon> polygons = {{{0, 0, 0.015}, {0.1, 0, 0.009999}, {0.1, 0.1, 0.5}},
                                      {{0, 0, 0.015}, {0.1, 0.1, 0.5}, {0, 0.1, 0.01}}};
  StlNetwork net;
  BuildStlNetwork(polygons, {}, net);
  NormaliseStlNetwork(net);
  EXPECT_EQ(net.restraints, (std::vector<int32_t>{0, 255, 0, 0}));
  // Raised by 0.01 everywhere: nothing is restrained.
  for (StlPolygon& p : polygons)
    for (Point3D& v : p) v.z += 0.01;
  BuildStlNetwork(polygons, {}, net);
  EXPECT_EQ(net.restraints, (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST(StlNetwork, ModelWithoutPlanExtentIsShiftedNotDivided) {
  // Triangles without plan extent stand on a line, so they are skipped; the normalisation still shifts
  // only when it meets such nodes.
  StlNetwork net;
  BuildStlNetwork({{{2, 3, 5}, {2, 3, 7}, {2, 3, 6}}}, {}, net);
  EXPECT_TRUE(net.nodes.empty());
  EXPECT_EQ(net.degenerate, 1u);
  net.nodes = {{2, 3, 5, 0}, {2, 3, 7, 0}, {2, 3, 6, 0}};
  net.min = {2, 3, 5};
  net.max = {2, 3, 7};
  EXPECT_EQ(NormaliseStlNetwork(net), 1.0);
  EXPECT_EQ(net.nodes[0], (BoneNode{0, 0, 0, 0}));
  EXPECT_EQ(net.nodes[1], (BoneNode{0, 0, 2, 0}));
  EXPECT_EQ(net.nodes[2], (BoneNode{0, 0, 1, 0}));
  for (const BoneNode& n : net.nodes) EXPECT_TRUE(std::isfinite(n.z));
  StlNetwork empty;
  BuildStlNetwork({}, {}, empty);
  EXPECT_EQ(NormaliseStlNetwork(empty), 1.0);
  EXPECT_TRUE(empty.nodes.empty());
}

TEST(StlNetwork, NormalsByPolygonIndexWithMissingAndZeroOnesMended) {
  // Polygon i takes entry i: after a facet whose loop ended with endfacet, later polygons take the
  // normals of earlier facets. A zero or missing entry gives the polygon's own unit normal.
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  ReadAsciiStl(
      "facet normal 1 0 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nendfacet\n"
      "facet normal 0 2 0\nouter loop\nvertex 0 0 1\nvertex 1 0 1\nvertex 1 1 1\nendloop\nendfacet\n"
      "facet normal 0 0 0\nouter loop\nvertex 0 0 2\nvertex 1 0 2\nvertex 1 1 2\nendloop\nendfacet\n"
      "outer loop\nvertex 0 0 3\nvertex 0 1 3\nvertex 1 1 3\nendloop\n"
      "outer loop\nvertex 0 0 4\nvertex 0 1 4\nendloop\n"
      "outer loop\nvertex 0 0 5\nvertex 1 0 5\nvertex 1 1 5\nendloop\n",
      &polygons, &normals, 1.0);
  ASSERT_EQ(polygons.size(), 5u);
  ASSERT_EQ(normals.size(), 3u);
  StlNetwork net;
  BuildStlNetwork(polygons, normals, net);
  ASSERT_EQ(net.normals.size(), 14u);
  EXPECT_EQ(net.normals[0], (Point3D{1, 0, 0}));   // the first facet's, though its loop was dropped
  EXPECT_EQ(net.normals[3], (Point3D{0, 1, 0}));   // the second facet's, normalised
  EXPECT_EQ(net.normals[6], (Point3D{0, 0, -1}));  // zero in the file: its own, clockwise from above
  EXPECT_EQ(net.normals[9], (Point3D{0, 0, 1}));   // missing, fewer than three vertices
  EXPECT_EQ(net.normals[11], (Point3D{0, 0, 1}));  // missing: its own, anticlockwise from above
  EXPECT_EQ(net.triangles.size(), 4u);
  EXPECT_EQ(net.members.size(), 12u);
}

TEST(StlNetwork, LongerPolygonsAddNodesButOnlyTheirFirstTriangle) {
  StlNetwork net;
  BuildStlNetwork({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 2, 0}}}, {}, net);
  EXPECT_EQ(net.nodes.size(), 5u);
  EXPECT_EQ(net.triangles, (std::vector<BoneTriangle>{{0, 1, 2, 0}}));
  EXPECT_EQ(net.members, (std::vector<BoneMember>{{0, 1}, {1, 2}, {2, 0}}));
}

TEST(StlNetwork, DegenerateTrianglesAreSkippedWholeAndCounted) {
  const double eps = 2.220446049250313e-16;
  const StlPolygon good{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  struct Case {
    const char* name;
    StlPolygon degenerate;
  };
  const Case cases[] = {
      {"two equal corners", {{5, 5, 5}, {5, 5, 5}, {6, 5, 5}}},
      {"first and last equal", {{5, 5, 5}, {6, 5, 5}, {5, 5, 5}}},
      {"corners within the tolerance", {{5, 5, 5}, {6, 5, 5}, {6 + 0.5 * eps * 8, 5, 5}}},
      {"a corner on an existing node twice", {{1, 0, 0}, {7, 7, 7}, {1, 0, 0}}},
      {"three corners on a line", {{5, 5, 5}, {6, 6, 6}, {8, 8, 8}}},
      {"a fourth vertex does not rescue it", {{5, 5, 5}, {5, 5, 5}, {6, 5, 5}, {9, 9, 9}}},
  };
  for (const Case& c : cases) {
    std::vector<StlPolygon> polygons = {good, c.degenerate, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    StlNetwork net;
    BuildStlNetwork(polygons, {}, net);
    EXPECT_EQ(net.degenerate, 1u) << c.name;
    EXPECT_EQ(net.nodes.size(), 4u) << c.name;
    EXPECT_EQ(net.triangles, (std::vector<BoneTriangle>{{0, 1, 2, 0}, {1, 3, 2, 0}})) << c.name;
    EXPECT_EQ(net.members, (std::vector<BoneMember>{{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 2}})) << c.name;
    EXPECT_EQ(net.max, (Point3D{1, 1, 0})) << c.name << ": skipped corners count in no extent";
    ExpectSameNetwork(net, LiteralNetwork(polygons, {}), c.name);
  }
}

TEST(StlNetwork, EqualityIsWithinTheToleranceAndTakesTheFirstNode) {
  const double eps = 2.220446049250313e-16;
  // Each triangle's first corner is the one under test; the other two are far from everything.
  const double firsts[][3] = {
      {0, 0, 0},
      {1.5 * eps, 0, 0},
      {0.75 * eps, 0, 0},  // within the tolerance of both earlier nodes: the first wins
      {-0.0, 0, 0},        // -0 is 0
      {eps, 0, 0},         // not within eps of 0, but of 1.5 eps
      {2.5 * eps, 0, 0},
      {1, 1, 1},
      {std::nextafter(1.0, 0.0), 1, 1},
      {std::nextafter(1.0, 2.0), 1, 1},
  };
  std::vector<StlPolygon> polygons;
  for (size_t k = 0; k < std::size(firsts); ++k) {
    const double far = 10.0 + static_cast<double>(k);
    polygons.push_back({{firsts[k][0], firsts[k][1], firsts[k][2]}, {far, 0, 5}, {0, far, 5}});
  }
  StlNetwork net;
  BuildStlNetwork(polygons, {}, net);
  const std::vector<int32_t> want = {0, 3, 0, 0, 3, 12, 15, 15, 20};  // 1 + eps is a tolerance away
  std::vector<int32_t> got;
  for (const BoneTriangle& t : net.triangles) got.push_back(t.a);
  EXPECT_EQ(got, want);
  ExpectSameNetwork(net, LiteralNetwork(polygons, {}), "tolerance table");
}

// Coordinates chosen to sit on every kind of border the hashed lookup has: zero and its signs,
// subnormals, values a tolerance apart, the 1 and 2 binades where the spacing equals the tolerance,
// cell borders of the hash, and values far too large for any cell.
std::vector<double> AdversarialBases() {
  const double eps = 2.220446049250313e-16;
  std::vector<double> b = {0.0,    -0.0, eps,  -eps,  0.5 * eps, 1.5 * eps, 4.9e-324, -4.9e-324,
                           1e-310, 1.0,  -1.0, 2.0,   0.5,       0.25,      3.0,      1e-3,
                           0.01,   1e6,  -1e6, 1e300, -1e300,    1.7e308,   3.4e38,   1e-20};
  for (int k = -3; k <= 3; ++k) b.push_back(std::ldexp(static_cast<double>(k), -40));
  for (int k = 1; k <= 3; ++k) b.push_back(std::ldexp(static_cast<double>(k) + 0.5, -40));
  return b;
}

double Nudge(double x, int ulps) {
  for (; ulps > 0; --ulps) x = std::nextafter(x, HUGE_VAL);
  for (; ulps < 0; ++ulps) x = std::nextafter(x, -HUGE_VAL);
  return x;
}

TEST(StlNetwork, HashedBuildEqualsTheLiteralSearch) {
  std::mt19937_64 rng(20240611);
  std::vector<double> bases = AdversarialBases();
  auto adversarial = [&]() {
    std::uniform_int_distribution<size_t> pick(0, bases.size() - 1);
    std::uniform_int_distribution<int> ulps(-3, 3);
    std::uniform_int_distribution<int> offset(-2, 2);
    double x = bases[pick(rng)];
    // Sometimes shift by fractions of the tolerance instead of by ulps.
    if (rng() % 4 == 0) return x + offset(rng) * 0.5 * 2.220446049250313e-16;
    return Nudge(x, ulps(rng));
  };
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  struct Case {
    const char* name;
    std::function<Point3D()> vertex;
    int polygons;
    bool mergesMany = true;
  };
  // A small pool of shared vertices, as in a real mesh, plus fresh random ones.
  std::vector<Point3D> pool;
  for (int i = 0; i < 60; ++i) pool.push_back({unit(rng), unit(rng), unit(rng) * 0.01});
  std::vector<Case> cases = {
      {"adversarial coordinates",
       [&] {
         return Point3D{adversarial(), adversarial(), adversarial()};
       },
       1500, false},
      {"one adversarial coordinate",
       [&] {
         return Point3D{adversarial(), 0.5, rng() % 2 ? 1.0 : std::nextafter(1.0, 0.0)};
       },
       800},
      {"shared vertices differing in the last bit",
       [&] {
         Point3D p = pool[rng() % pool.size()];
         return Point3D{Nudge(p.x, static_cast<int>(rng() % 3) - 1), p.y,
                        Nudge(p.z, static_cast<int>(rng() % 3) - 1)};
       },
       2000},
      {"random",
       [&] {
         return Point3D{unit(rng), unit(rng), unit(rng)};
       },
       1000, false},
  };
  for (const Case& c : cases) {
    std::vector<StlPolygon> polygons;
    std::vector<Point3D> normals;
    for (int i = 0; i < c.polygons; ++i) {
      StlPolygon p;
      int size = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < size; ++k) p.push_back(c.vertex());
      polygons.push_back(p);
      if (rng() % 5) normals.push_back({unit(rng), unit(rng), unit(rng)});
    }
    StlNetwork hashed;
    BuildStlNetwork(polygons, normals, hashed);
    StlNetwork literal = LiteralNetwork(polygons, normals);
    ExpectSameNetwork(hashed, literal, c.name);
    size_t vertices = 0;
    for (const StlPolygon& p : polygons) vertices += p.size();
    if (c.mergesMany) {
      EXPECT_LT(hashed.nodes.size(), vertices / 2) << c.name << ": too few merges to show";
    }
  }
}

TEST(StlNetwork, RealMeshSizesStayLinear) {
  // 2 x 300 x 300 triangles of a height field: each interior vertex is shared by six triangles.
  const int n = 300;
  std::vector<StlPolygon> polygons;
  auto at = [](int i, int j) { return Point3D{i * 0.1, j * 0.1, std::sin(i * 0.05) * std::cos(j * 0.07)}; };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      polygons.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      polygons.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  StlNetwork net;
  BuildStlNetwork(polygons, {}, net);
  EXPECT_EQ(net.nodes.size(), static_cast<size_t>((n + 1) * (n + 1)));
  EXPECT_EQ(net.members.size(), static_cast<size_t>(3 * n * n + 2 * n));
  EXPECT_EQ(net.triangles.size(), static_cast<size_t>(2 * n * n));
}

TEST(StlNetwork, ReadingStraightIntoTheNetworkEqualsReadThenBuild) {
  using testing_stl::Tri;
  // A random mesh with shared corners, a degenerate triangle and tiny coordinates near zero.
  std::mt19937_64 rng(5);
  std::uniform_int_distribution<int> pick(0, 40);
  std::vector<Point3D> pool;
  for (int i = 0; i <= 40; ++i)
    pool.push_back({static_cast<float>(i % 7) * 0.5f, static_cast<float>(i / 7), i % 3 ? 1e-30f * i : 0.0f});
  std::vector<Tri> tris;
  for (int t = 0; t < 500; ++t)
    tris.push_back({{0, 0, t % 4 ? 1.0 : 0.0}, pool[pick(rng)], pool[pick(rng)], pool[pick(rng)]});
  for (const std::string& bytes : {testing_stl::BinaryStl(tris), testing_stl::AsciiStl(tris),
                                   testing_stl::BinaryStl(tris) + std::string(20, '\0')}) {
    std::vector<StlPolygon> polygons;
    std::vector<Point3D> normals;
    const StlFormat format = ReadStl(bytes, polygons, normals, 1.0);
    StlNetwork want;
    BuildStlNetwork(polygons, normals, want);
    StlNetwork got;
    bool finite = false;
    EXPECT_EQ(ReadStlNetwork(bytes, got, finite), format);
    EXPECT_TRUE(finite);
    EXPECT_GT(got.degenerate, 0u);
    ExpectSameNetwork(got, want, format == StlFormat::kBinary ? "binary" : "text");
  }
  // A coordinate that is not finite refuses the model in either form.
  tris[300].b.y = HUGE_VAL;
  for (const std::string& bytes :
       {testing_stl::BinaryStl(tris),
        std::string("outer loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1e400 0\nendloop\n")}) {
    StlNetwork got;
    bool finite = true;
    ReadStlNetwork(bytes, got, finite);
    EXPECT_FALSE(finite);
    EXPECT_TRUE(got.nodes.empty() && got.triangles.empty());
  }
}

TEST(StlNetwork, BinaryReadInPiecesEqualsReadWhole) {
  using testing_stl::Tri;
  // Records enough for several of the reader's pieces, with shared corners and degenerate triangles.
  std::mt19937_64 rng(11);
  std::vector<Point3D> pool;
  for (int i = 0; i < 300; ++i)
    pool.push_back(
        {static_cast<float>(rng() % 1000) * 0.25f, static_cast<float>(rng() % 1000), 0.5f * (i % 5)});
  std::vector<Tri> tris;
  for (int t = 0; t < 3000; ++t) {
    const Point3D& a = pool[rng() % pool.size()];
    tris.push_back({{0, 0, 1}, a, pool[rng() % pool.size()], t % 97 ? pool[rng() % pool.size()] : a});
  }
  const std::string bin = testing_stl::BinaryStl(tris);
  // The count (5) spells a size of 334 bytes; its NULs cut the first 256-byte chunk, the second holds a loop.
  std::string text = std::string(80, ' ') + std::string("\x05\0\0\0", 4);
  text.resize(256, ' ');
  text += "\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n";
  text.resize(334, ' ');
  struct Case {
    const char* name;
    std::string bytes;
    uint64_t fileSize;
    bool binary;
  };
  const std::vector<Case> cases = {
      {"binary", bin, bin.size(), true},
      {"binary with a tail", bin + "xyz", bin.size() + 3, true},
      {"a file that ends before its size", bin.substr(0, bin.size() - 60), bin.size(), false},
      {"a file that goes on after its size", bin + std::string(50, '\0'), bin.size(), false},
      {"a size no binary model has", bin + std::string(50, '\0'), bin.size() + 50, false},
      {"text with a loop at a binary model's size", text, text.size(), false},
  };
  for (const Case& c : cases) {
    // Whole requests, and pieces as short as a pipe may give.
    for (size_t most : {size_t{1} << 30, size_t{1}, size_t{7}, size_t{97}}) {
      const std::string what = std::string(c.name) + ", pieces of " + std::to_string(most);
      size_t at = 0;
      const StlByteReader read = [&](char* buffer, size_t n) {
        n = std::min({n, most, c.bytes.size() - at});
        std::memcpy(buffer, c.bytes.data() + at, n);
        at += n;
        return n;
      };
      StlNetwork got;
      bool finite = false;
      ASSERT_EQ(ReadBinaryStlNetwork(read, c.fileSize, got, finite), c.binary) << what;
      EXPECT_TRUE(finite) << what;
      if (!c.binary) {
        EXPECT_TRUE(got.nodes.empty() && got.triangles.empty()) << what;
        continue;
      }
      std::vector<StlPolygon> polygons;
      std::vector<Point3D> normals;
      ASSERT_EQ(ReadStl(c.bytes, polygons, normals, 1.0), StlFormat::kBinary) << what;
      StlNetwork want;
      BuildStlNetwork(polygons, normals, want);
      EXPECT_GT(want.degenerate, 0u);
      ExpectSameNetwork(got, want, what);
    }
  }
  // Read whole, the text wins.
  StlNetwork net;
  bool finite = false;
  EXPECT_EQ(ReadStlNetwork(text, net, finite), StlFormat::kAscii);
  EXPECT_EQ(net.triangles.size(), 1u);
}

}  // namespace
}  // namespace vornak
