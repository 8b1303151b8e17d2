// The surface: net access, patch seams, tessellation with global holes, curves and the "mesh" record.
#include "surface/surface_mesh.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/archive.h"
#include "common/random.h"
#include "surface/initial_shapes.h"

namespace vornak {
namespace {

// A surface with every control point distinct and no symmetry.
std::unique_ptr<CSurfaceMesh> Irregular(int du, int dv, uint32_t seed = 5) {
  auto s = std::make_unique<CSurfaceMesh>(2, 2, du, dv);
  RandomGenerator g;
  g.Seed(seed);
  for (int r = 0; r < s->Rows(); ++r)
    for (int c = 0; c < s->Cols(); ++c)
      s->SetControlPoint(c, r,
                         {c / double(s->Cols() - 1) + g.Draw() / 655340.0,
                          r / double(s->Rows() - 1) + g.Draw() / 655340.0, g.Draw() / 32767.0});
  return s;
}

TEST(SurfaceMesh, ConstructionSizes) {
  CSurfaceMesh d;
  EXPECT_EQ(d.patchesU, 2);
  EXPECT_EQ(d.nu, 4);
  EXPECT_EQ(d.nv, 4);
  EXPECT_EQ(d.locked, 0);
  EXPECT_EQ(d.NetSize(), 49);
  CSurfaceMesh s(2, 2, 4, 3);
  EXPECT_EQ(s.Cols(), 9);
  EXPECT_EQ(s.Rows(), 7);
  EXPECT_EQ(s.NetSize(), 63);
}

TEST(SurfaceMesh, ControlPointAccessChecksOnlyTheLinearIndex) {
  auto s = Irregular(3, 3);
  const std::vector<Point3D> before = s->net;
  // Column 7 of row 0 is index 7: the first point of row 1.
  EXPECT_EQ(s->GetControlPoint(7, 0), s->GetControlPoint(0, 1));
  EXPECT_EQ(s->GetControlPoint(49, 0), (Point3D{}));
  EXPECT_EQ(s->GetControlPoint(0, -1), (Point3D{}));
  EXPECT_EQ(s->SetControlPoint(0, 7, {1, 2, 3}), 1);
  EXPECT_EQ(s->SetControlPoint(-1, 0, {1, 2, 3}), 1);
  EXPECT_EQ(s->net, before);
  EXPECT_EQ(s->SetControlPoint(6, 6, {1, 2, 3}), 0);
  EXPECT_EQ(s->net[48], (Point3D{1, 2, 3}));
}

TEST(SurfaceMesh, PatchesShareTheirEdges) {
  auto s = Irregular(4, 3);
  for (int k = 0; k < 4; ++k) {
    auto p = s->GetPatch(k);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nu, 5);
    EXPECT_EQ(p->nv, 4);
    for (int j = 0; j < p->nv; ++j)
      for (int i = 0; i < p->nu; ++i)
        EXPECT_EQ(p->Point(i, j), s->GetControlPoint((k % 2) * 4 + i, (k / 2) * 3 + j));
  }
  EXPECT_FALSE(s->GetPatch(4));
  EXPECT_FALSE(s->GetPatch(-1));
}

TEST(SurfaceMesh, PointAtPicksTheQuadrantAndExtrapolates) {
  auto s = Irregular(3, 5);
  auto p0 = s->GetPatch(0), p1 = s->GetPatch(1), p2 = s->GetPatch(2), p3 = s->GetPatch(3);
  struct Case {
    double u, v;
    const CBezierPatch* patch;
    double lu, lv;
  } cases[] = {
      {0.5, 0.5, p3.get(), 0, 0},
      {0.5, 0.2, p1.get(), 0, 0.4},
      {0.2, 0.5, p2.get(), 0.4, 0},
      {0.25, 0.25, p0.get(), 0.5, 0.5},
      {0.75, 0.8, p3.get(), 0.5, 2 * (0.8 - 0.5)},
      {-0.5, 0.1, p0.get(), -1, 0.2},
      {1.5, 0.1, p1.get(), 2, 0.2},
      {0.3, 1.25, p2.get(), 0.6, 1.5},
      {0.4999999, 0.1, p0.get(), 2 * 0.4999999, 0.2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s->PointAt(c.u, c.v), c.patch->Evaluate(c.lu, c.lv)) << c.u << "," << c.v;
  // The seam point is shared: patch 0 at (1, 1) gives the same net point.
  EXPECT_EQ(s->PointAt(0.5, 0.5), p0->Evaluate(1, 1));
  EXPECT_EQ(s->PointAt(0.5, 0.5), s->GetControlPoint(3, 5));
  EXPECT_EQ(s->PointAt(0, 0), s->GetControlPoint(0, 0));
  EXPECT_EQ(s->PointAt(1, 0), s->GetControlPoint(6, 0));
  EXPECT_EQ(s->PointAt(0, 1), s->GetControlPoint(0, 10));
  EXPECT_EQ(s->PointAt(1, 1), s->GetControlPoint(6, 10));
}

TEST(SurfaceMesh, ControlNetBounds) {
  CSurfaceMesh s;
  for (int i = 0; i < s.NetSize(); ++i) s.net[static_cast<size_t>(i)] = {i * 0.5, -i * 1.0, i % 7 - 3.0};
  Point3D lo, hi;
  s.ControlNetBounds(lo, hi);
  EXPECT_EQ(lo, (Point3D{0, -48, -3}));
  EXPECT_EQ(hi, (Point3D{24, 0, 3}));
}

TEST(SurfaceMesh, TessellationJoinsTheFourPatches) {
  InitialShape vault = BuildInitialShape(0, 3, 3, 10, 0);
  CSurfaceMesh& s = *vault.surface;
  EXPECT_EQ(s.Tessellate(10, nullptr), 1296);
  EXPECT_EQ(s.facets.size(), 1296u);
  // Patch k's facets follow patch k - 1's, each block in the patch's own order.
  for (int k = 0; k < 4; ++k) {
    auto p = s.GetPatch(k);
    p->Tessellate(10, nullptr);
    for (size_t f = 0; f < 324; ++f) ASSERT_EQ(s.facets[k * 324 + f]->vertices, p->facets[f]->vertices);
  }
  EXPECT_EQ(s.Tessellate(1, nullptr), 0);
  EXPECT_TRUE(s.facets.empty());
}

// Re-tessellation reuses the previous facet objects; the result must be that of a fresh surface.
TEST(SurfaceMesh, ReTessellationEqualsAFreshOne) {
  auto s = Irregular(3, 4);
  std::vector<Point3D> holes = {{0.3, 0.6, 0.12}};
  for (auto [samples, withHoles] : {std::pair{10, false}, {20, true}, {5, false}, {12, true}, {12, false}}) {
    for (auto& f : s->facets) {
      f->attribute = 5;
      f->id = 9;
    }
    s->Tessellate(samples, withHoles ? &holes : nullptr);
    auto fresh = Irregular(3, 4);
    fresh->Tessellate(samples, withHoles ? &holes : nullptr);
    ASSERT_EQ(s->facets.size(), fresh->facets.size()) << samples;
    for (size_t i = 0; i < s->facets.size(); ++i) {
      const CFacet &a = *s->facets[i], &b = *fresh->facets[i];
      ASSERT_EQ(a.vertices, b.vertices) << samples << " facet " << i;
      ASSERT_EQ(a.count, 4);
      ASSERT_EQ(a.normal, b.normal);
      ASSERT_EQ(a.centroid, b.centroid);
      ASSERT_EQ(a.id, -1);
      ASSERT_EQ(a.attribute, 0);
    }
  }
}

// An avoid circle is global: it cuts one place of the surface, not one per quadrant.
TEST(SurfaceMesh, HolesAreMappedIntoEachPatch) {
  auto s = Irregular(3, 3);
  std::vector<Point3D> holes = {{0.25, 0.25, 0.1}};
  int n = s->Tessellate(10, &holes);
  auto p0 = s->GetPatch(0);
  std::vector<Point3D> local = {{0.5, 0.5, 0.2}};
  int cut = p0->Tessellate(10, &local);
  EXPECT_LT(cut, 324);
  EXPECT_EQ(n, cut + 3 * 324);
  for (int f = 0; f < cut; ++f) EXPECT_EQ(s->facets[f]->vertices, p0->facets[f]->vertices);

  // A circle on the middle of the square cuts all four patches around their common corner.
  std::vector<Point3D> middle = {{0.5, 0.5, 0.1}};
  n = s->Tessellate(10, &middle);
  int total = 0;
  for (int k = 0; k < 4; ++k) {
    auto p = s->GetPatch(k);
    double ou = k % 2 ? 0.5 : 0.0, ov = k / 2 ? 0.5 : 0.0;
    std::vector<Point3D> l = {{2 * (0.5 - ou), 2 * (0.5 - ov), 0.2}};
    int c = p->Tessellate(10, &l);
    EXPECT_LT(c, 324);
    total += c;
  }
  EXPECT_EQ(n, total);
  // A circle beyond the square cuts nothing.
  std::vector<Point3D> outside = {{2.0, 2.0, 0.3}};
  EXPECT_EQ(s->Tessellate(10, &outside), 1296);
}

TEST(SurfaceMesh, RowAndColumnCurves) {
  InitialShape vault = BuildInitialShape(0, 3, 3, 2, 0);
  CSurfaceMesh& s = *vault.surface;
  std::vector<Point3D> row;
  s.SampleRowCurve(2, row, 5);
  ASSERT_EQ(row.size(), 5u);
  // Row 2 is evenly spaced on a straight line: the curve runs along it at the parameter's pace.
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(row[i].x, i / 4.0, 1e-15);
    EXPECT_NEAR(row[i].y, 0.3, 1e-15);
    EXPECT_NEAR(row[i].z, 0.75, 1e-15);
  }
  EXPECT_EQ(row.front(), s.GetControlPoint(0, 2));
  EXPECT_EQ(row.back(), s.GetControlPoint(6, 2));

  // Along a column the curve is the Bezier curve of degree rows - 1 of that column.
  std::vector<Point3D> column;
  s.SampleColumnCurve(0, column, 3);
  ASSERT_EQ(column.size(), 3u);
  EXPECT_EQ(column.front(), s.GetControlPoint(0, 0));
  EXPECT_EQ(column.back(), s.GetControlPoint(0, 6));
  double z = 0;  // degree 6 at t = 0.5: sum of C(6, r) z_r / 64
  const int binom[7] = {1, 6, 15, 20, 15, 6, 1};
  for (int r = 0; r < 7; ++r) z += binom[r] * s.GetControlPoint(0, r).z / 64;
  EXPECT_NEAR(column[1].z, z, 1e-15);
  EXPECT_NEAR(column[1].y, 0.5, 1e-15);

  // Appends; does nothing for bad indices or when locked.
  s.SampleRowCurve(7, column, 3);
  s.SampleColumnCurve(-1, column, 3);
  EXPECT_EQ(column.size(), 3u);
  s.SampleRowCurve(0, column, 1);
  EXPECT_EQ(column.size(), 4u);
  s.locked = 1;
  s.SampleRowCurve(0, column, 4);
  s.SampleColumnCurve(0, column, 4);
  EXPECT_EQ(column.size(), 4u);
}

// The record written for a surface.
std::string Record(const CSurfaceMesh& s) {
  ArchiveWriter w;
  s.Write(w);
  return w.bytes();
}

std::string Header(int32_t pu, int32_t pv, int32_t locked, int32_t nu, int32_t nv, int32_t count) {
  ArchiveWriter w;
  for (int32_t v : {pu, pv, locked, nu, nv, count}) w.WriteInt32(v);
  return w.bytes();
}

TEST(MeshRecord, RoundTripIsByteExact) {
  auto s = Irregular(4, 3);
  s->locked = 1;
  s->net[5].x = -0.0;
  const std::string bytes = Record(*s);
  ASSERT_EQ(bytes.size(), 24u + 63u * 24u);
  EXPECT_EQ(bytes.substr(0, 24), Header(2, 2, 1, 5, 4, 63));
  double x5;
  std::memcpy(&x5, bytes.data() + 24 + 5 * 24, 8);
  EXPECT_TRUE(std::signbit(x5));

  CSurfaceMesh read;
  ArchiveReader r(bytes);
  read.Read(r);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(read.patchesU, 2);
  EXPECT_EQ(read.patchesV, 2);
  EXPECT_EQ(read.locked, 1);
  EXPECT_EQ(read.nu, 5);
  EXPECT_EQ(read.nv, 4);
  EXPECT_EQ(read.net, s->net);
  EXPECT_EQ(Record(read), bytes);
  // A surface just read is tessellated with 20 samples and no holes.
  EXPECT_EQ(read.facets.size(), 4u * 4u * 19u * 19u);
}

TEST(MeshRecord, ExtremeDegreesAreAccepted) {
  for (int n : {2, 13}) {
    CSurfaceMesh s(2, 2, n - 1, 3);
    for (size_t i = 0; i < s.net.size(); ++i) s.net[i] = {i * 0.01, 0, 0};
    CSurfaceMesh read;
    const std::string bytes = Record(s);
    ArchiveReader r(bytes);
    read.Read(r);
    EXPECT_EQ(read.nu, n);
    EXPECT_EQ(read.net, s.net);
  }
}

TEST(MeshRecord, MalformedRecordsAreRefusedAndChangeNothing) {
  auto good = Irregular(3, 3);
  const std::string bytes = Record(*good);
  std::string points = bytes.substr(24);
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      {"patchesU 3", Header(3, 2, 0, 4, 4, 49) + points},
      {"patchesV 1", Header(2, 1, 0, 4, 4, 49) + points},
      {"nu 1", Header(2, 2, 0, 1, 4, 9) + points},
      {"nv 14", Header(2, 2, 0, 4, 14, 7 * 27) + points},
      {"nu negative", Header(2, 2, 0, -3, 4, 49) + points},
      {"count one short", Header(2, 2, 0, 4, 4, 48) + points},
      {"count one more", Header(2, 2, 0, 4, 4, 50) + points + std::string(24, '\0')},
      {"count negative", Header(2, 2, 0, 4, 4, -49) + points},
      {"count huge", Header(2, 2, 0, 4, 4, 0x7FFFFFFF) + points},
      {"points missing", Header(2, 2, 0, 13, 13, 625)},
  };
  for (const Case& c : cases) {
    CSurfaceMesh s;
    s.net[0] = {7, 7, 7};
    const std::vector<Point3D> before = s.net;
    ArchiveReader r(c.data);
    EXPECT_THROW(s.Read(r), ArchiveError) << c.what;
    EXPECT_EQ(s.nu, 4) << c.what;
    EXPECT_EQ(s.net, before) << c.what;
  }
  // Every truncation of a good record.
  for (size_t len = 0; len < bytes.size(); len += (len < 40 ? 1 : 13)) {
    CSurfaceMesh s;
    ArchiveReader r(std::string_view(bytes).substr(0, len));
    EXPECT_THROW(s.Read(r), ArchiveError) << len;
  }
}

// Damaged records: any byte may change; reading either succeeds with a sound net or refuses.
TEST(MeshRecord, DamagedRecordsNeverCrash) {
  auto good = Irregular(3, 3);
  const std::string bytes = Record(*good);
  RandomGenerator g;
  g.Seed(31);
  for (int trial = 0; trial < 3000; ++trial) {
    std::string data = bytes;
    const int changes = 1 + g.Draw() % 4;
    for (int k = 0; k < changes; ++k) {
      // Mostly the header, where the counts live.
      const size_t at = g.Draw() % 2 ? g.Draw() % 24 : g.Draw() % data.size();
      data[at] = static_cast<char>(g.Draw() & 0xFF);
    }
    if (g.Draw() % 4 == 0) data.resize(g.Draw() % data.size());
    CSurfaceMesh s;
    ArchiveReader r(data);
    try {
      s.Read(r);
    } catch (const ArchiveError&) {
      EXPECT_EQ(s.NetSize(), 49);
      continue;
    }
    EXPECT_EQ(s.patchesU, 2);
    EXPECT_EQ(s.NetSize(), s.Cols() * s.Rows());
    EXPECT_EQ(s.facets.size(), 4u * 4u * 19u * 19u);
  }
}

}  // namespace
}  // namespace vornak
