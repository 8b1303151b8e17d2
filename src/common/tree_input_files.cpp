// The exchange files built from TreeInput: tree.txt for the form generator, opt.txt and dv.txt for the
// optimiser: the labels and comments of common/exchange_labels.h in the layouts the two programs expect.
#include <string>
#include <vector>

#include "common/exchange_labels.h"
#include "common/number_format.h"
#include "common/text_file.h"
#include "common/tokens.h"
#include "common/tree_input.h"

namespace vornak {

namespace {

namespace tt = exchange::tree_txt;
namespace ot = exchange::opt_txt;

std::string F2(double v) { return FormatFixed(v, 2); }
std::string F6(double v) { return FormatFixed(v, 6); }
std::string D(long long v) { return FormatInt(v); }

std::string Marked(const exchange::Label& l) { return l.mark + std::string(l.name); }
// "values TAB : label TAB :comment", the layout of most tree.txt lines.
std::string TreeLine(const std::string& values, const exchange::Label& l) {
  return values + "\t" + l.mark + " " + l.name + "\t:" + l.comment + "\r\n";
}
// "values TAB :label TAB :comment", the layout of most commented opt.txt lines.
std::string OptLine(const std::string& values, const exchange::Label& l, const char* lineEnd = "\r\n") {
  return values + "\t" + Marked(l) + "\t:" + l.comment + lineEnd;
}

std::string ScaleLine(double size) {
  return F2(size) + " " + F2(size) + " " + F2(size) + "\t" + Marked(ot::kScale) + " \r\n";
}
double PlateThickness(const TreeInput& t, bool automatic) { return automatic ? 0.05 : t.thickness * 0.001; }
std::string HhhLine(double v) { return F6(v) + "\t" + Marked(ot::kThickness) + "\r\n"; }
std::string IstLine(int ist, const char* lineEnd) { return OptLine(D(ist), ot::kIst, lineEnd); }
std::string DmaxLine(const std::string& value) {
  return value + "\t" + Marked(ot::kDmax) + "\t\t:" + ot::kDmax.comment + "\r\n";
}
std::string IscaLine(bool automatic) { return OptLine(D(automatic ? 1 : 0), ot::kIsca); }
std::string NplateLine(int flangeType) {
  return OptLine(D(static_cast<long long>(flangeType) + 1), ot::kNplate);
}
std::string DplateLine(int depth) { return OptLine(F6(depth * 0.001), ot::kDplate); }
std::string WindLine(const std::array<double, 2>& wind) {
  return OptLine(F6(wind[0]) + " " + F6(wind[1]), ot::kWind);
}
std::string MultiupLine(int multiup) { return OptLine(D(multiup), ot::kMultiup); }

// The replacement for a hand-edited opt.txt line, or false when the line holds none of the keys.
bool ReplaceOptLine(const TreeInput& t, bool automatic, const std::string& line, std::string& out) {
  auto has = [&line](const exchange::Label& key) { return line.find(Marked(key)) != std::string::npos; };
  if (has(ot::kScale)) {
    out = ScaleLine(t.modelSize[0]);
  } else if (has(ot::kIst)) {
    out = IstLine(t.ist, "\n");  // the optimiser's own files end this line so
  } else if (has(ot::kThickness)) {
    out = HhhLine(PlateThickness(t, automatic));
  } else if (has(ot::kDmax)) {
    out = DmaxLine(F6(t.coverageRate * 0.01));
  } else if (has(ot::kIsca)) {
    out = IscaLine(automatic);
  } else if (has(ot::kNplate)) {
    out = NplateLine(t.flangeType);
  } else if (has(ot::kDplate)) {
    out = DplateLine(t.depth);
  } else if (has(ot::kWind)) {
    out = WindLine(t.wind);
  } else if (has(ot::kMultiup)) {
    out = MultiupLine(t.multiup);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string TreeInput::TreeFileText() const {
  std::string s;
  s += TreeLine(D(initran), tt::kInitran);
  s += TreeLine(D(npmax), tt::kNpmax);
  s += TreeLine(D(static_cast<long long>(startPoints.size())), tt::kNfp);
  s += FormatStartPoints() + "\t:" + tt::kStartPointsComment + "\r\n";
  s += TreeLine(F2(delta[0]) + " " + F2(delta[1]) + " " + F2(delta[2]) + " " + F2(delta[3]), tt::kDelta);
  // No colon before this comment, and a blank before the scale's.
  s += F2(ddelta) + "\t: " + tt::kDdelta.name + "\t" + tt::kDdelta.comment + "\r\n";
  s += TreeLine(F2(angle), tt::kAngle);
  s += TreeLine(F2(dangle), tt::kDangle);
  s += TreeLine(F2(dminlen), tt::kDminlen);
  s += TreeLine(F2(dminang), tt::kDminang);
  s += TreeLine(D(igr), tt::kIgr);
  s += TreeLine(D(inum), tt::kInum);
  s += TreeLine(F2(ymax), tt::kYmax);
  s += TreeLine(D(ist), tt::kIst);
  s += TreeLine(D(static_cast<long long>(avoidRegions.size())), tt::kNr);
  for (const Point3D& r : avoidRegions) {
    s += TreeLine(F2(r.x) + " " + F2(r.y), tt::kAvoidCentre);
    s += TreeLine(F2(r.z), tt::kAvoidRadius);
  }
  s += TreeLine(D(static_cast<long long>(allowedRegions.size())), tt::kNr2);
  for (const Point3D& r : allowedRegions) {
    s += TreeLine(F2(r.x) + " " + F2(r.y), tt::kAllowedCentre);
    s += TreeLine(F2(r.z), tt::kAllowedRadius);
  }
  const double size = modelSize[0];
  s += F2(size) + " " + F2(size) + " " + F2(size) + "\t: " + tt::kScale.name + "\t: " + tt::kScale.comment +
       "\r\n";
  return s;
}

std::string TreeInput::OptFileText(const std::string* existingContent, bool automatic) const {
  std::string s;
  if (existingContent) {
    std::vector<std::string> lines;
    SplitTokens(*existingContent, "\r\n", lines);
    for (const std::string& line : lines) {
      std::string replacement;
      if (ReplaceOptLine(*this, automatic, line, replacement)) {
        s += replacement;
      } else {
        s += line + "\r\n";
      }
    }
    if (!s.empty()) return s;
  }
  const double size = modelSize[0];
  s += ".2d9 .3d0 .77d2\t" + Marked(ot::kMaterial) + "\r\n";
  s += HhhLine(PlateThickness(*this, automatic));
  s += ".325d6\t" + Marked(ot::kAllowableStress) + "\r\n";
  s += ScaleLine(size);
  s += TreeLine("4", ot::kNcs);  // written with a blank after the colon
  s += IstLine(ist, "\r\n");
  s += "500\t" + Marked(ot::kNmax) + "\t\t:" + ot::kNmax.comment + "\r\n";
  s += DmaxLine(PresetValue(size, 8));
  s += OptLine(D(icor), ot::kIcor);
  s += IscaLine(automatic);
  s += NplateLine(flangeType);
  s += DplateLine(depth);
  s += WindLine(wind);
  s += MultiupLine(multiup);
  s += "===============================================\r\n";
  return s;
}

std::string TreeInput::SectionFileText(bool automatic) const {
  if (automatic) return "0.001 0.025 0.05 0.075";
  return "0.001 " + F6(width1 * 0.001) + " " + F6(width2 * 0.001) + " " + F6(width3 * 0.001);
}

int TreeInput::WriteTreeFile(const std::string& path) const { return WriteTextFile(path, TreeFileText()); }

int TreeInput::WriteOptFile(const std::string& path, bool automatic) const {
  std::string existing;
  const bool read = ReadTextFile(path, existing) == 0;
  // Replaced by renaming, never deleted first: a failed write keeps the user's edited file.
  return WriteFileAtomically(path, OptFileText(read ? &existing : nullptr, automatic));
}

int TreeInput::WriteSectionFile(const std::string& path, bool automatic) const {
  return WriteTextFile(path, SectionFileText(automatic));
}

}  // namespace vornak
