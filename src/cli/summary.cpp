// Readable and JSON summaries of a design for `new --print` and `info`.
#include <string>

#include "cli/cli.h"
#include "common/number_format.h"
#include "common/text_append.h"

namespace vornak::cli {

namespace {

std::string F(double v) { return FormatFixed(v, 6); }
std::string P(const Point3D& p) { return F(p.x) + " " + F(p.y) + " " + F(p.z); }
std::string I(long long v) { return FormatInt(v); }

// Shortest text that reads back as the same double, for JSON.
std::string J(double v) {
  if (!std::isfinite(v)) return "null";
  std::string s = FormatGeneral(v, 17);
  return s;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string JPoint(const Point3D& p) { return Concat("[", J(p.x), ", ", J(p.y), ", ", J(p.z), "]"); }

template <typename T, typename F>
std::string JList(const std::vector<T>& v, F f) {
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + f(v[i]);
  return s + "]";
}

// The parameter record keeps the shape's number plus one.
const char* ShapeName(int ist) {
  const InitialShapeInfo* info = FindInitialShape(ist - 1);
  return info ? info->name : "unknown";
}

}  // namespace

std::string PrintDesign(Session& s) {
  CDorvelDoc& d = s.Doc();
  std::string o;
  o += "shape: " + std::string(d.m_pTreeInput ? ShapeName(d.m_pTreeInput->ist) : "none") + "\n";
  if (const CSurfaceMesh* m = d.m_pSurface.get()) {
    o += "net: " + I(m->Cols()) + " x " + I(m->Rows()) + " (" + I(m->NetSize()) + " points), patch degrees " +
         I(m->nu - 1) + " x " + I(m->nv - 1) + "\n";
    o += "control points (index column row: x y z):\n";
    for (int i = 0; i < m->NetSize(); ++i)
      o += "  " + I(i) + " " + I(i % m->Cols()) + " " + I(i / m->Cols()) + ": " + P(m->net[i]) + "\n";
    o += "facets: " + I(static_cast<long long>(m->facets.size())) + "\n";
  } else {
    o += "net: none\n";
  }
  o += "link tags:";
  if (d.m_nLinkCount == 0) o += " none";
  for (int i = 0; i < d.m_nLinkCount; ++i) Append(o, " ", I(d.LinkTag(i)));
  o += "\nedge points:";
  if (d.m_aEdgePoints.empty()) o += " none";
  for (int e : d.m_aEdgePoints) Append(o, " ", I(e));
  o += "\nkeep connections: " + I(d.m_bKeepConnections) + "\nedge constraint: " + I(d.m_bEdgeConstraint) +
       "\n";
  o += "bounding box: min " + P(d.m_ptMin) + " max " + P(d.m_ptMax) + " centre " + P(d.m_ptCenter) + "\n";
  return o;
}

std::string InfoText(Session& s) {
  CDorvelDoc& d = s.Doc();
  CDorvelView& v = s.View();
  std::string o;
  o += "settings:\n";
  o += "  Bezier surface patch number: " + I(d.m_nPatchNumber) + "\n";
  o += "  constraint of supporting edge: " + I(d.m_bEdgeConstraint) + " (" +
       I(static_cast<long long>(d.m_aEdgePoints.size())) + " edge points)\n";
  o += "  keep node connections: " + I(d.m_bKeepConnections) + " (" + I(d.m_nLinkCount) + " link tags)\n";
  o += "  load display scale: 1:" + I(d.m_nLoadScale) + "\n";
  o += "  model size: " + F(d.m_dModelSizeX) + " x " + F(d.m_dModelSizeY) + " x " + F(d.m_dModelSizeZ) +
       " m\n";
  o += "  auto optimizing solving: " + I(d.m_bAutoOptimize) + "\n";
  if (const CSurfaceMesh* m = d.m_pSurface.get())
    o += "surface: " + I(m->Cols()) + " x " + I(m->Rows()) + " control points, patch degrees " +
         I(m->nu - 1) + " x " + I(m->nv - 1) + ", " + I(static_cast<long long>(m->facets.size())) +
         " facets\n";
  else
    o += "surface: none\n";
  if (const TreeInput* t = d.m_pTreeInput.get()) {
    o += "parameters:\n";
    o += "  surface type (ist): " + I(t->ist) + " (" + ShapeName(t->ist) + ")\n";
    o += "  model size: " + F(t->modelSize[0]) + " " + F(t->modelSize[1]) + " " + F(t->modelSize[2]) + "\n";
    o += "  seed: " + I(t->initran) + ", max nodes: " + I(t->npmax) + ", ymax: " + F(t->ymax) + "\n";
    o += "  start points: " + t->FormatStartPoints() + "\n";
    o += "  zone lengths: " + F(t->delta[0]) + " " + F(t->delta[1]) + " " + F(t->delta[2]) + " " +
         F(t->delta[3]) + ", length randomness " + F(t->ddelta) + "\n";
    o += "  branch angle: " + F(t->angle) + ", randomness " + F(t->dangle) + ", min length " + F(t->dminlen) +
         ", min angle " + F(t->dminang) + "\n";
    o += "  avoid holes: " + I(static_cast<long long>(t->avoidRegions.size()));
    for (const auto& h : t->avoidRegions) o += " (" + P(h) + ")";
    o += "\n  wind: " + F(t->wind[0]) + " " + F(t->wind[1]) + ", multiup: " + I(t->multiup) + "\n";
  } else {
    o += "parameters: none\n";
  }
  if (const CBoneTree* n = d.m_pBoneTree.get()) {
    o += "network: " + I(static_cast<long long>(n->m_aNodes.size())) + " nodes, " +
         I(static_cast<long long>(n->m_aMembers.size())) + " members, " +
         I(static_cast<long long>(n->m_aLoads.size())) + " loads, " +
         I(static_cast<long long>(n->m_aTriangles.size())) + " triangles, " +
         I(static_cast<long long>(n->m_aSections.size())) + " sections, " +
         I(static_cast<long long>(n->m_aFaces.size())) + " member faces\n";
    int restrained = 0;
    for (int r : n->m_aRestraints) restrained += r != 0;
    o += "  restrained nodes: " + I(restrained) + "\n";
  } else {
    o += "network: none\n";
  }
  o += "view:\n";
  o += "  edit mode: " + I(v.editMode) + ", workplane: " + I(v.workplanePlane) +
       ", projection: " + I(v.projectionMode) + "\n";
  o += "  displays: control mesh " + I(v.showControlMesh) + ", shaded " + I(v.showShadedSurface) + ", bone " +
       I(v.showBone) + ", optimised " + I(v.showOptimisedMembers) + ", loads " + I(v.showLoads) +
       ", opened surfaces " + I(v.showOpenedSurfaces) + "\n";
  o += "  eye: " + P(v.eye) + "\n  target: " + P(v.target) + "\n";
  o += "  window: " + F(v.windowMinX) + " " + F(v.windowMinY) + " .. " + F(v.windowMaxX) + " " +
       F(v.windowMaxY) + ", scale " + F(v.scale) + "\n";
  o += "  client: " + I(v.clientRect.Width()) + " x " + I(v.clientRect.Height()) + "\n";
  return o;
}

std::string InfoJson(Session& s) {
  CDorvelDoc& d = s.Doc();
  CDorvelView& v = s.View();
  auto ints = [](const std::vector<int32_t>& a) { return JList(a, [](int x) { return FormatInt(x); }); };
  std::string o = "{\n";
  o += "  \"path\": " + JsonString(d.PathName()) + ",\n";
  o += "  \"settings\": {\"patchNumber\": " + I(d.m_nPatchNumber) +
       ", \"edgeConstraint\": " + I(d.m_bEdgeConstraint) + ", \"edgePoints\": " + ints(d.m_aEdgePoints) +
       ", \"keepConnections\": " + I(d.m_bKeepConnections) + ", \"linkTags\": " + ints(d.m_pLinkTags) +
       ", \"loadScale\": " + I(d.m_nLoadScale) +
       ", \"modelSize\": " + JPoint({d.m_dModelSizeX, d.m_dModelSizeY, d.m_dModelSizeZ}) +
       ", \"autoOptimize\": " + I(d.m_bAutoOptimize) + "},\n";
  if (const CSurfaceMesh* m = d.m_pSurface.get()) {
    o += "  \"surface\": {\"cols\": " + I(m->Cols()) + ", \"rows\": " + I(m->Rows()) +
         ", \"nu\": " + I(m->nu) + ", \"nv\": " + I(m->nv) + ", \"locked\": " + I(m->locked) +
         ", \"facets\": " + I(static_cast<long long>(m->facets.size())) +
         ", \"net\": " + JList(m->net, JPoint) + "},\n";
  } else {
    o += "  \"surface\": null,\n";
  }
  if (const TreeInput* t = d.m_pTreeInput.get()) {
    o += "  \"parameters\": {\"ist\": " + I(t->ist) +
         ", \"modelSize\": " + JPoint({t->modelSize[0], t->modelSize[1], t->modelSize[2]}) +
         ", \"initran\": " + I(t->initran) + ", \"npmax\": " + I(t->npmax) +
         ", \"startPoints\": " + JList(t->startPoints, J) + ", \"delta\": [" + J(t->delta[0]) + ", " +
         J(t->delta[1]) + ", " + J(t->delta[2]) + ", " + J(t->delta[3]) + "], \"ddelta\": " + J(t->ddelta) +
         ", \"angle\": " + J(t->angle) + ", \"dangle\": " + J(t->dangle) + ", \"dminlen\": " + J(t->dminlen) +
         ", \"dminang\": " + J(t->dminang) + ", \"ymax\": " + J(t->ymax) +
         ", \"avoidRegions\": " + JList(t->avoidRegions, JPoint) +
         ", \"allowedRegions\": " + JList(t->allowedRegions, JPoint) + ", \"startMode\": " + I(t->startMode) +
         ", \"lengthRandomness\": " + I(t->lengthRandomness) +
         ", \"angleRandomness\": " + I(t->angleRandomness) + ", \"wind\": [" + J(t->wind[0]) + ", " +
         J(t->wind[1]) + "], \"multiup\": " + I(t->multiup) + "},\n";
  } else {
    o += "  \"parameters\": null,\n";
  }
  if (const CBoneTree* n = d.m_pBoneTree.get()) {
    o += "  \"network\": {\"nodes\": " + I(static_cast<long long>(n->m_aNodes.size())) +
         ", \"members\": " + I(static_cast<long long>(n->m_aMembers.size())) +
         ", \"loads\": " + I(static_cast<long long>(n->m_aLoads.size())) +
         ", \"triangles\": " + I(static_cast<long long>(n->m_aTriangles.size())) +
         ", \"sections\": " + I(static_cast<long long>(n->m_aSections.size())) +
         ", \"faces\": " + I(static_cast<long long>(n->m_aFaces.size())) +
         ", \"restraints\": " + ints(n->m_aRestraints) + "},\n";
  } else {
    o += "  \"network\": null,\n";
  }
  o += "  \"view\": {\"editMode\": " + I(v.editMode) + ", \"workplanePlane\": " + I(v.workplanePlane) +
       ", \"projectionMode\": " + I(v.projectionMode) + ", \"showControlMesh\": " + I(v.showControlMesh) +
       ", \"showShadedSurface\": " + I(v.showShadedSurface) + ", \"showBone\": " + I(v.showBone) +
       ", \"showOptimisedMembers\": " + I(v.showOptimisedMembers) + ", \"showLoads\": " + I(v.showLoads) +
       ", \"showOpenedSurfaces\": " + I(v.showOpenedSurfaces) + ", \"eye\": " + JPoint(v.eye) +
       ", \"target\": " + JPoint(v.target) + ", \"window\": [" + J(v.windowMinX) + ", " + J(v.windowMinY) +
       ", " + J(v.windowMaxX) + ", " + J(v.windowMaxY) + "], \"scale\": " + J(v.scale) +
       ", \"clientRect\": [" + I(v.clientRect.left) + ", " + I(v.clientRect.top) + ", " +
       I(v.clientRect.right) + ", " + I(v.clientRect.bottom) +
       "], \"workplaneCentre\": " + JPoint(v.workplaneCentre) +
       ", \"gridSegments\": " + I(static_cast<long long>(v.workplaneGrid.size())) + "}\n";
  o += "}\n";
  return o;
}

}  // namespace vornak::cli
