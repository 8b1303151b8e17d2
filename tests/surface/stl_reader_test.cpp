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

// Shared by several tests below, so a change here shifts their expected values. The second normal
// has length 2 on purpose: it shows whether the reader normalises or scales normals, which a unit
// vector could hide in part.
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
  // The text holds two facets, yet the normals stay empty too: a null polygon list ends the read
  // before anything is stored.
  EXPECT_EQ(ReadAsciiStl(kTwoTriangles, nullptr, &normals, 1.0), 0);
  EXPECT_TRUE(normals.empty());
}

TEST(StlAscii, ScaleMultipliesVerticesButNotNormals) {
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  // A factor of 0.5 is exact in binary, so vertex 10 5 2 becomes exactly 5 2.5 1 and can be
  // compared with plain equality.
  ReadAsciiStl(kTwoTriangles, &polygons, &normals, 0.5);
  EXPECT_EQ(polygons[0][2], (Point3D{5, 2.5, 1}));
  EXPECT_EQ(normals[1], (Point3D{0, 0, 2}));
}

TEST(StlAscii, KeywordAndLineRules) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<StlPolygon> polygons;
    // Counted apart from the polygons because a facet line stores its normal at once, whatever
    // becomes of its loop. In the cut file below, the single normal belongs to the second facet,
    // whose loop is dropped, while the single polygon comes from a loop without a facet line.
    size_t normals;
  };
  const StlPolygon tri{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  const std::string body = "vertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\n";
  // The cases follow one piece of state, the open loop: outer starts it, endloop keeps it, and
  // endfacet, endsolid, another outer or the end of the text discards it. An endloop with no loop
  // open adds nothing. In the last case outerloop opens nothing and endloop2 closes nothing, so
  // both bodies are lost.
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
    // The result counts the loops kept, including empty ones: the case with an empty loop and a
    // two-vertex loop returns 2.
    EXPECT_EQ(ReadAsciiStl(c.text, &polygons, &normals, 1.0), static_cast<int>(c.polygons.size())) << c.name;
    EXPECT_EQ(polygons, c.polygons) << c.name;
    EXPECT_EQ(normals.size(), c.normals) << c.name;
  }
}

TEST(StlAscii, NormalsByTheirLeadingPartVerticesAsWholeNumbers) {
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  ReadAsciiStl(
      "facet normal\nfacet normal 1\nfacet x 1 2 3 4\nfacet normal 1.5abc 2x 3\n"
      "outer loop\nvertex\nvertex 1.5 -2e1 .25\nvertex 1e400 -1e400 1e-400\nvertex +3 4.\nendloop\n",
      &polygons, &normals, 1.0);
  // Normal token 2 is not examined, and normals read their leading number.
  EXPECT_EQ(normals, (std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {1, 2, 3}, {1.5, 2, 3}}));
  ASSERT_EQ(polygons.size(), 1u);
  const StlPolygon& p = polygons[0];
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], (Point3D{0, 0, 0}));  // missing coordinates read as 0
  EXPECT_EQ(p[1], (Point3D{1.5, -20, 0.25}));
  // 1e400 lies beyond the largest double, about 1.8e308, so it overflows to infinity instead of
  // being refused as a bad token; 1e-400 underflows to 0. Callers therefore need
  // StlCoordinatesFinite as a separate check after a successful read.
  EXPECT_EQ(p[2].x, std::numeric_limits<double>::infinity());
  EXPECT_EQ(p[2].y, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(p[2].z, 0.0);
  EXPECT_EQ(p[3], (Point3D{3, 4, 0}));
  EXPECT_FALSE(StlCoordinatesFinite(polygons));
  // Vertex 2 is the one holding infinities. Removing it leaves three finite vertices, so the same
  // check must now pass.
  polygons[0].erase(polygons[0].begin() + 2);
  EXPECT_TRUE(StlCoordinatesFinite(polygons));
}

TEST(StlAscii, AVertexTokenThatIsNotANumberRefusesTheFileWithItsLine) {
  struct Case {
    std::string text;
    int result;
    size_t line;
    // The offending line with its surrounding blanks removed, as the first case shows.
    const char* shown;
    const char* token;
  };
  const std::string good = "outer loop\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\nendloop\n";
  const Case cases[] = {
      {good + "outer loop\n  vertex 0 0 blah  \nvertex 1 0 0\nvertex 0 1 0\nendloop\n", -1, 7,
       "vertex 0 0 blah", "blah"},
      {"solid\r\nouter loop\r\nvertex 1.5abc 0 0\r\nendloop\r\n", -1, 3, "vertex 1.5abc 0 0", "1.5abc"},
      {"outer loop\rvertex nan 0 0\rendloop\r", -1, 2, "vertex nan 0 0", "nan"},
      {"outer loop\n\n\nvertex 0 inf 0\nendloop\n", -1, 4, "vertex 0 inf 0", "inf"},
      {"outer loop\nvertex 1 2 3 x\nendloop\n", 1, 0, "", ""},  // a fourth token is not a coordinate
      // Loops that are never kept read nothing, so their vertices refuse nothing.
      {good + "outer loop\nvertex 0 0 blah\nendfacet\n", 1, 0, "", ""},
      {good + "outer loop\nvertex 0 0 bl", 1, 0, "", ""},
      {good + "vertex x y z\n", 1, 0, "", ""},
  };
  for (const Case& c : cases) {
    std::vector<StlPolygon> polygons;
    std::vector<Point3D> normals;
    // A new error for each case, so the line and token of one refusal cannot show up in the next
    // case.
    StlTextError error;
    EXPECT_EQ(ReadAsciiStl(c.text, &polygons, &normals, 1.0, &error), c.result) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.text, c.shown) << c.text;
    EXPECT_EQ(error.token, c.token) << c.text;
    // A refusal leaves no partial result: the first case has already passed one complete loop when
    // it meets blah, and even that loop must be gone.
    if (c.result < 0) {
      EXPECT_TRUE(polygons.empty() && normals.empty());
    }
  }
}

TEST(StlAscii, UpperCaseKeywordsAreNoticed) {
  EXPECT_TRUE(StlHasUpperCaseKeywords("SOLID block\n  FACET NORMAL 0 0 1\n    OUTER LOOP\n"));
  // One capital is enough: Vertex counts just as VERTEX would, provided the word is a keyword that
  // can begin a line.
  EXPECT_TRUE(StlHasUpperCaseKeywords("solid x\n\tVertex 1 2 3\n"));
  EXPECT_FALSE(StlHasUpperCaseKeywords(kTwoTriangles));
  EXPECT_FALSE(StlHasUpperCaseKeywords("solid x\nNORMAL 1 2 3\nvertexes\n"));  // not keywords
}

// Each entry is a normal followed by three corners. The f suffixes make every fraction a value
// that a 32-bit float holds exactly; with a plain 0.1 the binary form would round and no longer
// equal the text form.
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
  // The stored float is widened to double, so the expected value is the widened float and not the
  // double nearest to -3.14159, which differs.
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
  // Bytes 80 to 83 hold the triangle count. With all bits set, the size is 84 + 50 x 4294967295,
  // which needs more than 32 bits: wrapped to 32 bits it would be 34, less than the 234 bytes
  // present, and the file would no longer look short.
  huge[80] = huge[81] = huge[82] = huge[83] = '\xff';
  // Three triangles make 84 + 3 x 50 = 234 bytes. One byte less is a short binary, a tail of up to
  // 49 bytes is tolerated, and 50 more could be another record, so the count no longer fits and
  // the bytes are read as text. The 300 spaces also spell a count far too large for their size,
  // yet they must come out as text and not as a short binary.
  std::vector<Case> cases = {
      {"binary", bin, StlFormat::kBinary, 3},
      {"binary whose header says solid", solidHeader, StlFormat::kBinary, 3},
      {"binary without triangles", BinaryStl({}), StlFormat::kBinary, 0},
      {"binary cut short", bin.substr(0, bin.size() - 1), StlFormat::kShortBinary, 0},
      {"header claiming four billion triangles", huge, StlFormat::kShortBinary, 0},
      {"binary with a byte after its triangles", bin + "x", StlFormat::kBinary, 3},
      {"binary with 49 bytes after its triangles", bin + std::string(49, '\0'), StlFormat::kBinary, 3},
      {"binary with a record's worth after its triangles", bin + std::string(50, '\0'), StlFormat::kAscii, 0},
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
  // The count is returned as the header spells it, without comparing it to the size; input too
  // short to hold a header gives 0.
  EXPECT_EQ(BinaryStlCount(huge), 0xffffffffu);
  EXPECT_EQ(BinaryStlCount(bin), 3u);
  EXPECT_EQ(BinaryStlCount("solid"), 0u);
}

TEST(StlFormats, ExactSizeWithoutLoopsIsBinary) {
  // 84 + 50 x (the count its bytes 80..83 spell) and no loop: read as binary, whatever the bytes say.
  std::string text(80, ' ');
  // The explicit length 4 keeps the three NULs, which would otherwise end the string after its
  // first byte. The count is then 1, and 80 + 4 + 50 = 134 bytes matches 84 + 50 x 1.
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
  // The NUL comes first, so the whole chunk, including this decoy loop, is cut away.
  std::string first = std::string("\0", 1) + "outer loop\nvertex 0 0 0\nendloop\n";
  // Padding to exactly 256 bytes makes the real loop start on the second chunk. With less padding
  // its beginning would fall into the first chunk and vanish as well.
  first.resize(256, ' ');
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  EXPECT_EQ(ReadStl(first + loop, polygons, normals, 1.0), StlFormat::kAscii);
  // Two polygons here would mean that the reader had skipped the NUL alone and kept the decoy.
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0][0], (Point3D{1, 2, 3}));
}

}  // namespace
}  // namespace vornak
