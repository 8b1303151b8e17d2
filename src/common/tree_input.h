// TreeInput: the parameter record of the generators and the optimiser, saved as the "tinput" record.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/archive.h"
#include "common/point3d.h"

namespace vornak {

class TreeInput {
 public:
  TreeInput();
  virtual ~TreeInput() = default;

  // The "tinput" record; reading throws ArchiveError on a malformed record.
  virtual void Write(ArchiveWriter& ar) const;
  virtual void Read(ArchiveReader& ar);
  // Exchange files (their texts are built by the Text functions; the writers write them whole).
  virtual int WriteTreeFile(const std::string& path) const;
  virtual int WriteOptFile(const std::string& path, bool automatic) const;
  virtual int WriteSectionFile(const std::string& path, bool automatic) const;
  // tree.txt, opt.txt and dv.txt as written. existingContent is opt.txt as read, or null when it could
  // not be read; its lines with known keys are rewritten, the others kept.
  std::string TreeFileText() const;
  std::string OptFileText(const std::string* existingContent, bool automatic) const;
  std::string SectionFileText(bool automatic) const;

  std::string FormatStartPoints() const;
  int ParseStartPoints(const std::string& text);
  int FindPreset(double size) const;
  std::string PresetValue(double size, int k) const;

  std::array<double, 3> modelSize{20.0, 20.0, 20.0};
  int initran = 200;
  int npmax = 5000;
  int nfp = 7;
  std::vector<double> startPoints{0.1, 0.25, 0.35, 0.48, 0.68, 0.8, 0.95};
  std::array<double, 4> delta{0.08, 0.1, 0.1, 0.1};
  double ddelta = 0.3;
  double angle = 40.0;
  double dangle = 0.3;
  double dminlen = 0.02;
  double dminang = 0.02;
  int igr = 0;
  int inum = 0;
  double ymax = 1.0;
  int ist = 1;
  int nr = 0;
  std::vector<Point3D> avoidRegions;  // (centre x, centre y, radius) in the unit square
  int nr2 = 1;
  std::vector<Point3D> allowedRegions{{0.5, 0.6, 3.0}};
  int startMode = 0;
  int lengthRandomness = 0;
  int angleRandomness = 0;
  int icor = 1;
  std::array<std::string, 3> presets;
  std::array<std::vector<std::string>, 3> presetTokens;
  int thickness = 50;
  int width1 = 50;
  int width2 = 90;
  int width3 = 120;
  int flangeType = 0;
  int depth = 0;
  int coverageRate = 30;
  double minMemberLength = 0.01;
  double maxMemberLength = 0.15;
  double distributionFactor = 0.8;
  std::array<double, 2> wind{0.0, 1.0};
  int multiup = 10;
};

}  // namespace vornak
