// GrowthGenerator: the second internal generator, a two-pass branching growth over the parameter
// square from the lower and upper edges to the middle line, cleaned and mapped onto the surface.
#pragma once

#include <memory>
#include <vector>

#include "common/bone_records.h"
#include "common/point3d.h"
#include "common/random.h"
#include "common/tree_input.h"
#include "formgen/front_record.h"
#include "formgen/growth_lists.h"
#include "formgen/segment_index.h"
#include "surface/surface_mesh.h"

namespace vornak {

// The stages live in their own files: growth_front.cpp (GrowPass and the growth of one tip),
// growth_meeting.cpp (branch meeting and node creation), growth_members.cpp (members and gap faces of a
// generation), growth_cleanup.cpp (trimming, merging, compaction) and growth_driver.cpp (the two
// passes). The steps whose plain form compares all pairs are virtual so that tests can put the plain
// form beside the fast one and compare the networks.
class GrowthGenerator {
 public:
  // surface may be null: then the tests that need surface points are skipped (the document never runs
  // the generator without a surface).
  GrowthGenerator(GrowthLists lists, const TreeInput& input, const CSurfaceMesh* surface,
                  RandomGenerator& random);
  virtual ~GrowthGenerator() = default;

  // Empties the lists, grows both passes, joins and cleans them, and maps the nodes onto the surface
  // (surfaceNodes and normals).
  void Run();

  // Front (pass 0 grows up from v = 0, pass 1 down from v = 1).
  void GrowPass(int pass);
  int GrowNode(FrontRecord& f);
  void PlaceChildren(const Point3D& pos, const Point3D& dir, Point3D& c1, Point3D& c2);
  static bool InsideWedge(const Point3D& a, const Point3D& b, const Point3D& d);
  // True when p-q crosses (SegmentsCross = 1) some working member.
  virtual bool CrossesMember(const Point3D& p, const Point3D& q);
  // The corner step of a generation: narrow corners of the front are closed with a triangle.
  virtual void CloseCorners(std::vector<FrontRecord>& front);

  // Meeting: returns the number of middle-line adjustments.
  int ResolveMeetings(std::vector<FrontRecord>& front);
  // Foot of s on the line p-q; true when it lies strictly inside the segment. p = q is not inside.
  static bool ProjectOnSegment(const Point3D& p, const Point3D& q, const Point3D& s, Point3D& foot);
  // Phase 2 of the meeting: children whose branches cross branches of earlier tips are removed.
  virtual void RemoveCrossingBranches(std::vector<FrontRecord>& front);

  // Members and faces.
  void BuildGenerationMembers(const std::vector<FrontRecord>& front);
  void TriangulatePolygon(std::vector<int> polygon);
  int ChooseEar(const std::vector<int>& polygon) const;

  // Clean-up.
  void TrimPassAtMiddle(int pass, int firstMember, int firstTriangle, int firstNode);
  virtual void NormaliseMembers();
  virtual void MergeMiddleNodes();
  virtual void MergeCoincidentNodes();
  void RemoveDegenerateTriangles();
  virtual void CompactNodes();

  // Front limits: a pass stops adding generations once the working nodes reach this many, so extreme
  // parameters cannot exhaust memory or overflow the 32-bit node numbers.
  static constexpr size_t kMaxWorkingNodes = size_t{1} << 24;

 protected:
  Point3D NodePos(int i) const;
  bool ValidNode(int i) const { return i >= 0 && static_cast<size_t>(i) < lists_.nodes.size(); }
  int AddNode(const Point3D& p);
  void MoveNode(int i, const Point3D& p);
  // The surface point (PointAt) of each working node; a node's point is computed again only when its
  // parameters have changed.
  const std::vector<Point3D>& SurfacePoints();
  double SegmentCell() const;

  GrowthLists lists_;
  const TreeInput& input_;
  const CSurfaceMesh* surface_;
  RandomGenerator& random_;

 private:
  void SyncMemberIndex();

  std::unique_ptr<SegmentIndex> memberIndex_;
  size_t indexedMembers_ = 0;
  std::vector<char> nodeInIndex_;  // node is an end of an indexed member
  bool indexStale_ = false;
  std::unique_ptr<SegmentIndex> branchIndex_;
  std::vector<int> branchOwner_;
  std::vector<Point3D> branchFrom_, branchTo_;
  struct CachedPoint {
    double u, v;
    Point3D point;
  };
  std::vector<CachedPoint> pointCache_;
  std::vector<Point3D> points_;
};

}  // namespace vornak
