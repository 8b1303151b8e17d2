// The member-network layers of the paint: opened surfaces, sized members, member lines, loads, load nodes.
#include <algorithm>
#include <array>
#include <cmath>

#include "common/plane_geometry.h"
#include "document/dorvel_doc.h"
#include "optimise/bone_tree.h"
#include "view/dorvel_view.h"
#include "view/view_paint_common.h"

namespace vornak {

namespace {

constexpr Pen kNodeMarkPen{PenStyle::Solid, 0, {255, 64, 64}};
constexpr Pen kRestrainedMarkPen{PenStyle::Solid, 0, {96, 64, 64}};

bool Finite(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool ValidNode(const CBoneTree& tree, int i) { return i >= 0 && i < static_cast<int>(tree.m_aNodes.size()); }

Point3D NodePoint(const CBoneTree& tree, int i) {
  const BoneNode& n = tree.m_aNodes[static_cast<size_t>(i)];
  return {n.x, n.y, n.z};
}

}  // namespace

void CDorvelView::DrawOpenedSurfaces(Canvas& dc, const CBoneTree& tree) {
  openedFaces.clear();
  for (size_t i = 0; i < tree.m_aTriangles.size(); ++i) {
    const BoneTriangle& t = tree.m_aTriangles[i];
    if (!ValidNode(tree, t.a) || !ValidNode(tree, t.b) || !ValidNode(tree, t.c)) continue;
    Point3D p[3] = {Project(NodePoint(tree, t.a)), Project(NodePoint(tree, t.b)),
                    Project(NodePoint(tree, t.c))};
    auto f = std::make_unique<CFacet>(3, p);
    f->attribute = t.attribute;
    f->id = static_cast<int>(i);
    f->centroid = {(p[0].x + p[1].x + p[2].x) * 0.3333333333333333,
                   (p[0].y + p[1].y + p[2].y) * 0.3333333333333333,
                   (p[0].z + p[1].z + p[2].z) * 0.3333333333333333};
    openedFaces.push_back(std::move(f));
  }
  SortFarthestFirst(openedFaces);
  Brush old = dc.CurrentBrush();
  for (const auto& f : openedFaces) {
    CanvasPoint pts[3];
    bool finite = true;
    for (int k = 0; k < 3; ++k) {
      const Point3D& v = f->vertices[static_cast<size_t>(k)];
      if (!std::isfinite(v.x) || !std::isfinite(v.y)) finite = false;
      PixelPoint px = ViewToScreen(v.x, v.y);
      pts[k] = {px.x, px.y};
    }
    if (!finite) continue;
    dc.SelectBrush(HatchBrush(f->attribute == 0 ? Colour{255, 128, 255} : Colour{128, 128, 255}));
    dc.Polygon(pts, 3);
  }
  dc.SelectBrush(old);
}

void CDorvelView::DrawOptimisedMembers(Canvas& dc, const CBoneTree& tree) {
  dc.SelectPen(kThinBlackPen);
  if (tree.m_aFaces.empty()) return;
  const Lighting light = MakeLighting(eye, target);
  const double highlight = 0.3 * std::pow(Dot(light.h, light.v), 10);

  memberFaces.clear();
  for (const auto& face : tree.m_aFaces) {
    if (!face || face->vertices.size() < 4) continue;
    Point3D p[5];
    for (int k = 0; k < 4; ++k) p[k] = Project(face->vertices[static_cast<size_t>(k)]);
    p[4] = p[0];
    auto f = std::make_unique<CFacet>(5, p);
    f->attribute = face->attribute;
    f->centroid = {(p[0].x + p[1].x + p[2].x + p[3].x) / 4, (p[0].y + p[1].y + p[2].y + p[3].y) / 4,
                   (p[0].z + p[1].z + p[2].z + p[3].z) / 4};
    // The face's own model-space normal lights it; the projected facet keeps it in its normal slot.
    f->normal = face->normal;
    memberFaces.push_back(std::move(f));
  }
  SortFarthestFirst(memberFaces);
  for (const auto& f : memberFaces) {
    const Point3D& n = f->normal;
    double shade = 0.7 * Dot(light.l1, n) + 0.3 * Dot(light.l2, n) + 0.5 + highlight;
    bool front = Dot(light.v, n) > 0;
    Colour c;
    if (front && f->attribute == 0)
      c = {ShadeComponent(shade * 128, 32), ShadeComponent(shade * 192, 48), ShadeComponent(shade * 255, 64)};
    else if (front)
      c = {ShadeComponent(shade * 255, 64), ShadeComponent(shade * 128, 32), ShadeComponent(shade * 128, 32)};
    else if (f->attribute == 0)
      c = {ShadeComponent(shade * 255, 0), ShadeComponent(shade * 255, 0), ShadeComponent(shade * 255, 0)};
    else
      c = {ShadeComponent(shade * 192, 0), ShadeComponent(shade * 128, 0), ShadeComponent(shade * 128, 0)};
    CanvasPoint pts[5];
    bool finite = true;
    for (int k = 0; k < 5; ++k) {
      const Point3D& v = f->vertices[static_cast<size_t>(k)];
      if (!std::isfinite(v.x) || !std::isfinite(v.y)) finite = false;
      PixelPoint px = ViewToScreen(v.x, v.y);
      pts[k] = {px.x, px.y};
    }
    if (!finite) continue;
    dc.SelectBrush(SolidBrush(c));
    dc.Polygon(pts, 5);
    DrawNarrowFace(dc, pts, c);
  }
  dc.SelectBrush(kHollowBrush);
  dc.SelectPen(kNullPen);
}

void CDorvelView::DrawMemberLines(Canvas& dc, const CBoneTree& tree) {
  std::array<Pen, 20> grey;
  for (int i = 0; i < 20; ++i) {
    uint8_t level = static_cast<uint8_t>(10 * i);
    grey[static_cast<size_t>(i)] = showOptimisedMembers ? Pen{PenStyle::Dashed, 1, {level, level, level}}
                                                        : Pen{PenStyle::Solid, 3, {level, level, level}};
  }
  struct Line {
    Point3D a, b;
    double depth;
  };
  std::vector<Line> lines;
  double wMin = kFltMax, wMax = -kFltMax;
  for (int i = 0; i < static_cast<int>(tree.m_aMembers.size()); ++i) {
    Point3D a, b;
    if (!tree.GetMemberEnds(i, a, b)) continue;
    Point3D pa = Project(a), pb = Project(b);
    if (!Finite(pa) || !Finite(pb)) continue;
    lines.push_back({pa, pb, (pa.z + pb.z) / 2});
    wMin = std::min({wMin, pa.z, pb.z});
    wMax = std::max({wMax, pa.z, pb.z});
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& l, const Line& r) { return l.depth > r.depth; });

  Pen old = dc.SelectPen(grey[0]);
  const bool marks = editMode >= 11 && editMode <= 15;
  auto mark = [&](int x, int y, const Pen& back) {
    dc.SelectPen(kNodeMarkPen);
    Brush b = dc.SelectBrush(kHollowBrush);
    dc.Ellipse(x - 3, y - 3, x + 4, y + 4);
    dc.SelectBrush(b);
    dc.SelectPen(back);
  };
  if (marks) {
    for (int i = 0; i < static_cast<int>(tree.m_aNodes.size()); ++i) {
      CanvasPoint p;
      if (!PixelOf(NodePoint(tree, i), p)) continue;
      mark(p.x, p.y, grey[0]);
      bool restrained = i < static_cast<int>(tree.m_aRestraints.size()) &&
                        tree.m_aRestraints[static_cast<size_t>(i)] == 255;
      if (restrained) {
        dc.SelectPen(kRestrainedMarkPen);
        Brush b = dc.SelectBrush(kHollowBrush);
        dc.Ellipse(p.x - 6, p.y - 6, p.x + 7, p.y + 7);
        dc.SelectBrush(b);
        dc.SelectPen(grey[0]);
      }
    }
  }
  for (const Line& l : lines) {
    int k = 0;
    if (wMax != wMin) {
      double t = std::trunc((l.depth - wMin) / (wMax - wMin) * 20);
      k = static_cast<int>(std::clamp(t, 0.0, 19.0));
    }
    dc.SelectPen(grey[static_cast<size_t>(k)]);
    PixelPoint a = ViewToScreen(l.a.x, l.a.y), b = ViewToScreen(l.b.x, l.b.y);
    dc.MoveTo(a.x, a.y);
    dc.LineTo(b.x, b.y);
    if (marks) {
      mark(a.x, a.y, grey[static_cast<size_t>(k)]);
      mark(b.x, b.y, grey[static_cast<size_t>(k)]);
    }
  }
  dc.SelectPen(old);
}

void CDorvelView::DrawLoads(Canvas& dc, const CBoneTree& tree) {
  double m = 1e-5;
  for (const BoneLoad& l : tree.m_aLoads)
    m = std::max({m, std::fabs(l.px), std::fabs(l.py), std::fabs(l.pz)});
  Pen old = dc.SelectPen({PenStyle::Solid, 2, {255, 0, 0}});
  dc.SelectBrush(SolidBrush(kWhite));
  for (int i = 0; i < static_cast<int>(tree.m_aNodes.size()); ++i) {
    std::vector<Point3D> loads = tree.LoadsAt(i);
    if (loads.empty()) continue;
    Point3D p = NodePoint(tree, i);
    for (const Point3D& f : loads) {
      Point3D tail{p.x - f.x / (1.5 * m), p.y - f.y / (1.5 * m), p.z - f.z / (1.5 * m)};
      CanvasPoint pp, pt;
      if (!PixelOf(p, pp) || !PixelOf(tail, pt)) continue;
      dc.MoveTo(pp.x, pp.y);
      dc.LineTo(pt.x, pt.y);
      // The head sits at the node, so the arrow shows the load acting on it.
      Point3D d = tail - p;
      double len3 = Length(d);
      double k = 0.1 / len3;
      if (len3 * 0.5 < k) k = len3 * 0.5;
      Point3D q{p.x + k * d.x, p.y + k * d.y, p.z + k * d.z};
      CanvasPoint p2;
      if (!PixelOf(q, p2)) continue;
      double dx = p2.x - pp.x, dy = p2.y - pp.y;
      double len = std::max(std::sqrt(dx * dx + dy * dy), 10.0);
      double s = 5 / len;
      int ex = static_cast<int>(std::trunc(dx * s)), ey = static_cast<int>(std::trunc(dy * s));
      CanvasPoint head[4] = {pp, {p2.x - ey, p2.y + ex}, {p2.x + ey, p2.y - ex}, pp};
      dc.Polygon(head, 4);
    }
  }
  dc.SelectBrush(kHollowBrush);
  dc.SelectPen(old);
}

void CDorvelView::DrawLoadEditNodes(Canvas& dc, const CBoneTree& tree) {
  Pen old = dc.SelectPen({PenStyle::Solid, 0, {64, 64, 192}});
  dc.SelectBrush(SolidBrush({255, 0, 0}));
  if (pointPicked) {
    std::vector<char> selected(tree.m_aNodes.size(), 0);
    for (int i : m_pDoc->m_aSelection)
      if (ValidNode(tree, i)) selected[static_cast<size_t>(i)] = 1;
    for (int i = 0; i < static_cast<int>(tree.m_aNodes.size()); ++i) {
      CanvasPoint p;
      if (!selected[static_cast<size_t>(i)] || !PixelOf(NodePoint(tree, i), p)) continue;
      dc.Ellipse(p.x - 4, p.y - 4, p.x + 4, p.y + 4);
    }
  }
  dc.SelectBrush(kHollowBrush);
  dc.SelectPen(old);
}

}  // namespace vornak
