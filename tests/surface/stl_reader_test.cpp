// Reading STL text and packed files: keywords, loops, numbers, and telling the two forms apart.
#include "surface/stl_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/number_format.h"
#include "tests/support/stl_fixtures.h"

namespace vornak {
namespace {

using testing_stl::AsciiStl;
using testing_stl::BinaryStl;
using testing_stl::Tri;

const char* kTwoTriangles =
    "solid two\n"
    "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 10 0 0\n  vertex 10 5 2\n endloop\nendfacet\n"
    "facet normal 0 0 2\n outer loop\n  vertex 0 0 0\n  vertex 10 5 2\n  vertex 0 5 2\n endloop\nendfacet\n"
    "endsolid two\n";

TEST(StlAscii, ReadsLoopsAndNormalsInFileOrder) {
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  EXPECT_EQ(ReadAsciiStl(kTwoTriangles, &polygons, &normals, 1.0), 2);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0], (StlPolygon{{0, 0, 0}, {10, 0, 0}, {10, 5, 2}}));
  EXPECT_EQ(polygons[1], (StlPolygon{{0, 0, 0}, {10, 5, 2}, {0, 5, 2}}));
  EXPECT_EQ(normals, (std::vector<Point3D>{{0, 0, 1}, {0, 0, 2}}));  // as read: not normalised here
}

TEST(StlAscii, NoPolygonListDoesNothing) {
  std::vector<Point3D> normals;
  EXPECT_EQ(ReadAsciiStl(kTwoTriangles, nullptr, &normals, 1.0), 0);
  EXPECT_TRUE(normals.empty());
}

TEST(StlAscii, ScaleMultipliesVerticesButNotNormals) {
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  ReadAsciiStl(kTwoTriangles, &polygons, &normals, 0.5);
  EXPECT_EQ(polygons[0][2], (Point3D{5, 2.5, 1}));
  EXPECT_EQ(normals[1], (Point3D{0, 0, 2}));
}

TEST(StlAscii, KeywordAndLineRules) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<StlPolygon> polygons;
    size_t normals;
  };
  const StlPolygon tri{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  const std::string body = "vertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\n";
  std::vector<Case> cases = {
      {"upper-case keywords are not keywords",
       "SOLID x\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 1 2 3\nVERTEX 4 5 6\nVERTEX 7 8 9\nENDLOOP\n"
       "ENDFACET\nENDSOLID x\n",
       {},
       0},
      {"CR, CRLF, tabs, blank lines and runs of blanks",
       "solid\r\n\r\n\tfacet\t normal 0 0 1\r  outer   loop\r\n\t\tvertex\t1 2 3\n\n  vertex 4\t5   6\r\r"
       "vertex 7 8 9\nendloop\nendfacet\n",
       {tri},
       1},
      {"vertices outside loops are ignored",
       "vertex 9 9 9\nouter loop\n" + body + "endloop\nvertex 8 8 8\nendloop\n",
       {tri},
       0},
      {"endfacet closes a loop without keeping it", "outer loop\n" + body + "endfacet\nendloop\n", {}, 0},
      {"endsolid drops an open loop", "outer loop\n" + body + "endsolid\nendloop\n", {}, 0},
      {"a second outer drops the open loop",
       "outer loop\nvertex 5 5 5\nouter loop\n" + body + "endloop\n",
       {tri},
       0},
      {"a file cut in the middle of a line keeps the loops it closed",
       "outer loop\n" + body + "endloop\nfacet normal 0 0 1\nouter loop\nvertex 1 2",
       {tri},
       1},
      {"empty loops and loops of any length are kept",
       "outer loop\nendloop\nouter loop\nvertex 1 2 3\nvertex 4 5 6\nendloop\n",
       {{}, {{1, 2, 3}, {4, 5, 6}}},
       0},
      {"keywords must stand alone",
       "outerloop\n" + body + "endloop\nouter loop\n" + body + "endloop2\n",
       {},
       0},
  };
  for (const Case& c : cases) {
    std::vector<StlPolygon> polygons;
    std::vector<Point3D> normals;
    EXPECT_EQ(ReadAsciiStl(c.text, &polygons, &normals, 1.0), static_cast<int>(c.polygons.size())) << c.name;
    EXPECT_EQ(polygons, c.polygons) << c.name;
    EXPECT_EQ(normals.size(), c.normals) << c.name;
  }
}

TEST(StlAscii, NumbersReadByTheirLeadingPart) {
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  ReadAsciiStl(
      "facet normal\nfacet normal 1\nfacet x 1 2 3 4\n"
      "outer loop\nvertex\nvertex 1.5abc -2e1 .25\nvertex nan inf x\nvertex 1e400 -1e400 1e-400\n"
      "vertex +3 4.\nendloop\n",
      &polygons, &normals, 1.0);
  EXPECT_EQ(normals, (std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {1, 2, 3}}));  // token 2 is not examined
  ASSERT_EQ(polygons.size(), 1u);
  const StlPolygon& p = polygons[0];
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0], (Point3D{0, 0, 0}));
  EXPECT_EQ(p[1], (Point3D{1.5, -20, 0.25}));
  EXPECT_EQ(p[2], (Point3D{0, 0, 0}));
  EXPECT_EQ(p[3].x, std::numeric_limits<double>::infinity());
  EXPECT_EQ(p[3].y, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(p[3].z, 0.0);
  EXPECT_EQ(p[4], (Point3D{3, 4, 0}));
  EXPECT_FALSE(StlCoordinatesFinite(polygons));
  polygons[0].erase(polygons[0].begin() + 3);
  EXPECT_TRUE(StlCoordinatesFinite(polygons));
}

std::vector<Tri> SampleTriangles() {
  return {{{0, 0, 1}, {0, 0, 0}, {1.25f, 0, 0.1f}, {1.25f, 0.75f, 0.3f}},
          {{0, 0, -1}, {0, 0, 0}, {1.25f, 0.75f, 0.3f}, {0, 0.75f, -7.5e-3f}},
          {{0.1f, 0.2f, 0.3f}, {-3.14159f, 2.71828f, 1e-7f}, {1e6f, -1e6f, 0}, {0, 0, 0}}};
}

TEST(StlFormats, BinaryTwinReadsLikeItsText) {
  std::vector<Tri> tris = SampleTriangles();
  std::vector<StlPolygon> textPolygons, binPolygons;
  std::vector<Point3D> textNormals, binNormals;
  EXPECT_EQ(ReadStl(AsciiStl(tris), textPolygons, textNormals, 1.0), StlFormat::kAscii);
  EXPECT_EQ(ReadStl(BinaryStl(tris), binPolygons, binNormals, 1.0), StlFormat::kBinary);
  EXPECT_EQ(binPolygons, textPolygons);
  EXPECT_EQ(binNormals, textNormals);
  ASSERT_EQ(binPolygons.size(), 3u);
  EXPECT_EQ(binPolygons[2][0].x, static_cast<double>(-3.14159f));
}

TEST(StlFormats, TellsTheFormsApart) {
  std::vector<Tri> tris = SampleTriangles();
  std::string bin = BinaryStl(tris);
  struct Case {
    const char* name;
    std::string bytes;
    StlFormat format;
    size_t polygons;
  };
  std::string solidHeader = BinaryStl(tris, "solid written by a tool that starts binary headers so");
  std::string huge = bin;
  huge[80] = huge[81] = huge[82] = huge[83] = '\xff';
  std::vector<Case> cases = {
      {"binary", bin, StlFormat::kBinary, 3},
      {"binary whose header says solid", solidHeader, StlFormat::kBinary, 3},
      {"binary without triangles", BinaryStl({}), StlFormat::kBinary, 0},
      {"binary cut short", bin.substr(0, bin.size() - 1), StlFormat::kShortBinary, 0},
      {"header claiming four billion triangles", huge, StlFormat::kShortBinary, 0},
      {"binary with bytes after its triangles", bin + "x", StlFormat::kAscii, 0},
      {"text longer than a header: its count is four characters", std::string(300, ' '), StlFormat::kAscii,
       0},
      {"text too short for a header", "solid x\n", StlFormat::kAscii, 0},
      {"empty", "", StlFormat::kAscii, 0},
      {"text", AsciiStl(tris), StlFormat::kAscii, 3},
  };
  for (const Case& c : cases) {
    std::vector<StlPolygon> polygons;
    std::vector<Point3D> normals{{9, 9, 9}};
    EXPECT_EQ(ReadStl(c.bytes, polygons, normals, 1.0), c.format) << c.name;
    EXPECT_EQ(polygons.size(), c.polygons) << c.name;
  }
  EXPECT_EQ(BinaryStlCount(huge), 0xffffffffu);
  EXPECT_EQ(BinaryStlCount(bin), 3u);
  EXPECT_EQ(BinaryStlCount("solid"), 0u);
}

TEST(StlFormats, ExactSizeWithoutLoopsIsBinary) {
  // 84 + 50 x (the count its bytes 80..83 spell) and no loop: read as binary, whatever the bytes say.
  std::string text(80, ' ');
  text += std::string("\x01\x00\x00\x00", 4);
  text += std::string(50, 'a');
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  EXPECT_EQ(ReadStl(text, polygons, normals, 1.0), StlFormat::kBinary);
  EXPECT_EQ(polygons.size(), 1u);
}

TEST(StlFormats, TextIsSeenAsTheSharedTextReaderSeesIt) {
  // The text reader cuts each 256-byte chunk at its first NUL: the rest of that chunk vanishes.
  std::string loop = "outer loop\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\nendloop\n";
  std::string first = std::string("\0", 1) + "outer loop\nvertex 0 0 0\nendloop\n";
  first.resize(256, ' ');
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  EXPECT_EQ(ReadStl(first + loop, polygons, normals, 1.0), StlFormat::kAscii);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0][0], (Point3D{1, 2, 3}));
}

}  // namespace
}  // namespace vornak
