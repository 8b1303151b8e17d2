// CBoneTree: the structural member network with loads, triangles, sections and member faces.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/archive.h"
#include "common/bone_records.h"
#include "common/point3d.h"
#include "surface/facet.h"

namespace vornak {

class CBoneTree {
 public:
  CBoneTree() = default;
  virtual ~CBoneTree() = default;

  // The "tree" record; writing stores the counts into the count fields. Reading throws ArchiveError.
  virtual void Write(ArchiveWriter& ar);
  virtual void Read(ArchiveReader& ar);
  // The text form (out.txt).
  virtual void WriteText(std::string& out);

  int BuildMemberFaces(double scale);
  // Fills a missing restraint flag (255 below z = 0.01, else 0) and normal ((0, 0, 1)) for networks
  // from the external generator, which bring neither.
  void CompactNetwork();
  void GetBounds(Point3D& min, Point3D& max) const;
  int GetSectionEnds(int i, Point3D pair[2], double& size) const;
  bool IsViolating(int i) const;
  // Member i's two node positions; false when i or a node index is out of range.
  bool GetMemberEnds(int i, Point3D& a, Point3D& b) const;
  // The load vectors on node i, in load order.
  std::vector<Point3D> LoadsAt(int i) const;

  int m_nNodeCount = 0;
  int m_nMemberCount = 0;
  int m_nLoadCount = 0;
  std::vector<BoneNode> m_aNodes;
  std::vector<int32_t> m_aRestraints;
  std::vector<Point3D> m_aNormals;
  std::vector<BoneMember> m_aMembers;
  std::vector<BoneLoad> m_aLoads;
  int m_nTriangleCount = 0;
  std::vector<BoneTriangle> m_aTriangles;
  int m_nSectionCount = 0;
  std::vector<MemberSection> m_aSections;
  std::vector<std::unique_ptr<CFacet>> m_aFaces;
  std::vector<BoneMember> m_aViolations;
};

}  // namespace vornak
