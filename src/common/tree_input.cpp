// TreeInput's defaults, its "tinput" archive record and the start-point and preset helpers.
#include "common/tree_input.h"

#include "common/number_format.h"
#include "common/tokens.h"

namespace vornak {

namespace {

constexpr const char* kPresetLines[3] = {
    "1  10 0.032 -1    0.001 0.05 0.09 0.12  0.3",
    "10 20 0.032 0.500 0.001 0.10 0.20 0.30  0.3",
    "20 50 0.050 1.000 0.001 0.20 0.40 0.60  0.3",
};
constexpr const char* kPresetDelimiters = " \t,\r\n";
constexpr int kRecordVersion = 3;

void ReadRegions(ArchiveReader& ar, int& count, std::vector<Point3D>& regions) {
  count = ar.ReadCount(3 * 8);
  regions.clear();
  regions.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Point3D p;
    p.x = ar.ReadDouble();
    p.y = ar.ReadDouble();
    p.z = ar.ReadDouble();
    regions.push_back(p);
  }
}

void WriteRegions(ArchiveWriter& ar, const std::vector<Point3D>& regions) {
  ar.WriteInt32(static_cast<int32_t>(regions.size()));
  for (const Point3D& p : regions) {
    ar.WriteDouble(p.x);
    ar.WriteDouble(p.y);
    ar.WriteDouble(p.z);
  }
}

}  // namespace

TreeInput::TreeInput() {
  for (int i = 0; i < 3; ++i) {
    presets[i] = kPresetLines[i];
    SplitTokens(presets[i], kPresetDelimiters, presetTokens[i]);
  }
}

void TreeInput::Write(ArchiveWriter& ar) const {
  const std::string version = FormatInt(kRecordVersion);
  ar.WriteString(version);
  for (double v : modelSize) ar.WriteDouble(v);
  ar.WriteInt32(initran);
  ar.WriteInt32(npmax);
  // The counts are the list sizes, whatever nfp, nr and nr2 say.
  ar.WriteInt32(static_cast<int32_t>(startPoints.size()));
  for (double v : startPoints) ar.WriteDouble(v);
  for (double v : delta) ar.WriteDouble(v);
  ar.WriteDouble(ddelta);
  ar.WriteDouble(angle);
  ar.WriteDouble(dangle);
  ar.WriteDouble(dminlen);
  ar.WriteDouble(dminang);
  ar.WriteInt32(igr);
  ar.WriteInt32(inum);
  ar.WriteDouble(ymax);
  ar.WriteInt32(ist);
  WriteRegions(ar, avoidRegions);
  WriteRegions(ar, allowedRegions);
  ar.WriteInt32(startMode);
  ar.WriteInt32(lengthRandomness);
  ar.WriteInt32(angleRandomness);
  ar.WriteDouble(wind[0]);
  ar.WriteDouble(wind[1]);
  ar.WriteInt32(multiup);
  ar.WriteString(version);
}

void TreeInput::Read(ArchiveReader& ar) {
  // Read into a copy so that a malformed record leaves this object as it was.
  TreeInput t(*this);
  const int version = VersionValue(ar.ReadString());
  if (version >= 1) {
    for (double& v : t.modelSize) v = ar.ReadDouble();
    t.initran = ar.ReadInt32();
    t.npmax = ar.ReadInt32();
    t.nfp = ar.ReadCount(8);
    t.startPoints.clear();
    t.startPoints.reserve(static_cast<size_t>(t.nfp));
    for (int i = 0; i < t.nfp; ++i) t.startPoints.push_back(ar.ReadDouble());
    for (double& v : t.delta) v = ar.ReadDouble();
    t.ddelta = ar.ReadDouble();
    t.angle = ar.ReadDouble();
    t.dangle = ar.ReadDouble();
    t.dminlen = ar.ReadDouble();
    t.dminang = ar.ReadDouble();
    t.igr = ar.ReadInt32();
    t.inum = ar.ReadInt32();
    t.ymax = ar.ReadDouble();
    t.ist = ar.ReadInt32();
    ReadRegions(ar, t.nr, t.avoidRegions);
    ReadRegions(ar, t.nr2, t.allowedRegions);
    t.startMode = ar.ReadInt32();
    t.lengthRandomness = ar.ReadInt32();
    t.angleRandomness = ar.ReadInt32();
  }
  if (version >= 2) {
    t.wind[0] = ar.ReadDouble();
    t.wind[1] = ar.ReadDouble();
  }
  if (version >= 3) t.multiup = ar.ReadInt32();
  ar.ReadString();  // trailer
  *this = std::move(t);
}

std::string TreeInput::FormatStartPoints() const {
  std::string s;
  for (double v : startPoints) s += FormatFixed(v, 2) + " ";
  return s;
}

int TreeInput::ParseStartPoints(const std::string& text) {
  std::vector<std::string> tokens;
  if (SplitTokens(text, "\t \r\n", tokens) == 0) return -1;
  startPoints.clear();
  for (const std::string& t : tokens) startPoints.push_back(TokenNumber(t));
  return static_cast<int>(startPoints.size());
}

int TreeInput::FindPreset(double size) const {
  for (int i = 0; i < 3; ++i) {
    const std::vector<std::string>& tokens = presetTokens[i];
    if (tokens.size() < 2) continue;
    double lo = TokenNumber(tokens[0]);
    double hi = TokenNumber(tokens[1]);
    if (lo <= size && size <= hi) return i;
  }
  return -1;
}

std::string TreeInput::PresetValue(double size, int k) const {
  int i = FindPreset(size);
  if (i < 0 || k < 0 || static_cast<size_t>(k) >= presetTokens[i].size()) return "0";
  return presetTokens[i][k];
}

}  // namespace vornak
