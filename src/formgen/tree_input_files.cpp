// The exchange files built from TreeInput: tree.txt for the form generator, opt.txt and dv.txt for the
// optimiser. The Japanese comments are the cp932 bytes the two programs expect.
#include <string>
#include <vector>

#include "common/number_format.h"
#include "common/text_file.h"
#include "common/tokens.h"
#include "formgen/tree_input.h"

namespace vornak {

namespace {

// 乱数の初期値
constexpr char kJpInitran[] = "\x97\x90\x90\x94\x82\xCC\x8F\x89\x8A\xFA\x92\x6C";
// 点の数
constexpr char kJpNpmax[] = "\x93\x5F\x82\xCC\x90\x94";
// 下辺の点の数
constexpr char kJpNfp[] = "\x89\xBA\x95\xD3\x82\xCC\x93\x5F\x82\xCC\x90\x94";
// 下辺の点のx座標
constexpr char kJpStartX[] = "\x89\xBA\x95\xD3\x82\xCC\x93\x5F\x82\xCCx\x8D\xC0\x95\x57";
// 辺長の標準値 (y=0,1,2,3での値)
constexpr char kJpDelta[] =
    "\x95\xD3\x92\xB7\x82\xCC\x95\x57\x8F\x80\x92\x6C (y=0,1,2,3\x82\xC5\x82\xCC\x92\x6C)";
// 辺長のばらつき（標準値に対する割合)
constexpr char kJpDdelta[] =
    "\x95\xD3\x92\xB7\x82\xCC\x82\xCE\x82\xE7\x82\xC2\x82\xAB\x81\x69\x95\x57\x8F\x80\x92\x6C\x82\xC9\x91\xCE"
    "\x82\xB7\x82\xE9\x8A\x84\x8D\x87)";
// 角度の標準値
constexpr char kJpAngle[] = "\x8A\x70\x93\x78\x82\xCC\x95\x57\x8F\x80\x92\x6C";
// 角度のばらつき（標準値に対する割合)
constexpr char kJpDangle[] =
    "\x8A\x70\x93\x78\x82\xCC\x82\xCE\x82\xE7\x82\xC2\x82\xAB\x81\x69\x95\x57\x8F\x80\x92\x6C\x82\xC9\x91\xCE"
    "\x82\xB7\x82\xE9\x8A\x84\x8D\x87)";
// 辺長の最小値（標準値に対する割合)
constexpr char kJpDminlen[] =
    "\x95\xD3\x92\xB7\x82\xCC\x8D\xC5\x8F\xAC\x92\x6C\x81\x69\x95\x57\x8F\x80\x92\x6C\x82\xC9\x91\xCE\x82\xB7"
    "\x82\xE9\x8A\x84\x8D\x87)";
// 角度の最小値（標準値に対する割合)
constexpr char kJpDminang[] =
    "\x8A\x70\x93\x78\x82\xCC\x8D\xC5\x8F\xAC\x92\x6C\x81\x69\x95\x57\x8F\x80\x92\x6C\x82\xC9\x91\xCE\x82\xB7"
    "\x82\xE9\x8A\x84\x8D\x87)";
// グリッドの表示（1:表示する，1以外:表示しない)
constexpr char kJpIgr[] =
    "\x83\x4F\x83\x8A\x83\x62\x83\x68\x82\xCC\x95\x5C\x8E\xA6\x81\x69"
    "1:\x95\x5C\x8E\xA6\x82\xB7\x82\xE9\x81\x43"
    "1\x88\xC8\x8A\x4F:\x95\x5C\x8E\xA6\x82\xB5\x82\xC8\x82\xA2)";
// 節点番号の表示（1:表示する，1以外:表示しない)
constexpr char kJpInum[] =
    "\x90\xDF\x93\x5F\x94\xD4\x8D\x86\x82\xCC\x95\x5C\x8E\xA6\x81\x69"
    "1:\x95\x5C\x8E\xA6\x82\xB7\x82\xE9\x81\x43"
    "1\x88\xC8\x8A\x4F:\x95\x5C\x8E\xA6\x82\xB5\x82\xC8\x82\xA2)";
// y座標の最大値
constexpr char kJpYmax[] = "y\x8D\xC0\x95\x57\x82\xCC\x8D\xC5\x91\xE5\x92\x6C";
// 曲面タイプ（1:ベジエ曲面, 1以外:立方体）
constexpr char kJpIst[] =
    "\x8B\xC8\x96\xCA\x83\x5E\x83\x43\x83\x76\x81\x69"
    "1:\x83\x78\x83\x57\x83\x47\x8B\xC8\x96\xCA, 1\x88\xC8\x8A\x4F:\x97\xA7\x95\xFB\x91\xCC\x81\x6A";
// 忌避領域の数
constexpr char kJpNr[] = "\x8A\xF5\x94\xF0\x97\xCC\x88\xE6\x82\xCC\x90\x94";
// 忌避領域（円）の中心
constexpr char kJpAvoidCentre[] =
    "\x8A\xF5\x94\xF0\x97\xCC\x88\xE6\x81\x69\x89\x7E\x81\x6A\x82\xCC\x92\x86\x90\x53";
// 忌避領域の半径
constexpr char kJpAvoidRadius[] = "\x8A\xF5\x94\xF0\x97\xCC\x88\xE6\x82\xCC\x94\xBC\x8C\x61";
// 許容領域（円）の数
constexpr char kJpNr2[] = "\x8B\x96\x97\x65\x97\xCC\x88\xE6\x81\x69\x89\x7E\x81\x6A\x82\xCC\x90\x94";
// 許容領域（円）の中心
constexpr char kJpAllowedCentre[] =
    "\x8B\x96\x97\x65\x97\xCC\x88\xE6\x81\x69\x89\x7E\x81\x6A\x82\xCC\x92\x86\x90\x53";
// 許容領域の半径
constexpr char kJpAllowedRadius[] = "\x8B\x96\x97\x65\x97\xCC\x88\xE6\x82\xCC\x94\xBC\x8C\x61";
// x,y,z方向のスケール
constexpr char kJpScale[] = "x,y,z\x95\xFB\x8C\xFC\x82\xCC\x83\x58\x83\x50\x81\x5B\x83\x8B";
// 曲面タイプ（入力プログラムの左から1,2,3,4）
constexpr char kJpOptIst[] =
    "\x8B\xC8\x96\xCA\x83\x5E\x83\x43\x83\x76\x81\x69\x93\xFC\x97\xCD\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80"
    "\x82\xCC\x8D\xB6\x82\xA9\x82\xE7"
    "1,2,3,4\x81\x6A";
// 断面の種類数
constexpr char kJpNcs[] = "\x92\x66\x96\xCA\x82\xCC\x8E\xED\x97\xDE\x90\x94";
// 最大ステップ数
constexpr char kJpNmax[] = "\x8D\xC5\x91\xE5\x83\x58\x83\x65\x83\x62\x83\x76\x90\x94";
// 最大充実率
constexpr char kJpDmax[] = "\x8D\xC5\x91\xE5\x8F\x5B\x8E\xC0\x97\xA6";
// 後処理のレベル（0:なし，1:幾何学的，2:幾何学的＋力学的）
constexpr char kJpIcor[] =
    "\x8C\xE3\x8F\x88\x97\x9D\x82\xCC\x83\x8C\x83\x78\x83\x8B\x81\x69"
    "0:\x82\xC8\x82\xB5\x81\x43"
    "1:\x8A\xF4\x89\xBD\x8A\x77\x93\x49\x81\x43"
    "2:\x8A\xF4\x89\xBD\x8A\x77\x93\x49\x81\x7B\x97\xCD\x8A\x77\x93\x49\x81\x6A";
// 自動スケーリング(1:あり，1以外:なし）
constexpr char kJpIsca[] =
    "\x8E\xA9\x93\xAE\x83\x58\x83\x50\x81\x5B\x83\x8A\x83\x93\x83\x4F(1:\x82\xA0\x82\xE8\x81\x43"
    "1\x88\xC8\x8A\x4F:\x82\xC8\x82\xB5\x81\x6A";
// 部材の板の枚数（1あるいは2）
constexpr char kJpNplate[] =
    "\x95\x94\x8D\xDE\x82\xCC\x94\xC2\x82\xCC\x96\x87\x90\x94\x81\x69"
    "1\x82\xA0\x82\xE9\x82\xA2\x82\xCD"
    "2\x81\x6A";
// 板の距離（枚数が2のときのみ）
constexpr char kJpDplate[] =
    "\x94\xC2\x82\xCC\x8B\x97\x97\xA3\x81\x69\x96\x87\x90\x94\x82\xAA"
    "2\x82\xCC\x82\xC6\x82\xAB\x82\xCC\x82\xDD\x81\x6A";
// 風荷重の方向
constexpr char kJpWind[] = "\x95\x97\x89\xD7\x8F\x64\x82\xCC\x95\xFB\x8C\xFC";
// 同時部材検討の数
constexpr char kJpMultiup[] = "\x93\xAF\x8E\x9E\x95\x94\x8D\xDE\x8C\x9F\x93\xA2\x82\xCC\x90\x94";

std::string F2(double v) { return FormatFixed(v, 2); }
std::string F6(double v) { return FormatFixed(v, 6); }
std::string D(long long v) { return FormatInt(v); }

std::string ScaleLine(double size) {
  return F2(size) + " " + F2(size) + " " + F2(size) + "\t/scax,scay,scaz \r\n";
}
double PlateThickness(const TreeInput& t, bool automatic) { return automatic ? 0.05 : t.thickness * 0.001; }
std::string HhhLine(double v) { return F6(v) + "\t/hhh\r\n"; }
std::string IstLine(int ist, const char* lineEnd) { return D(ist) + "\t:ist\t:" + kJpOptIst + lineEnd; }
std::string DmaxLine(const std::string& value) { return value + "\t:dmax\t\t:" + kJpDmax + "\r\n"; }
std::string IscaLine(bool automatic) { return D(automatic ? 1 : 0) + "\t:isca\t:" + kJpIsca + "\r\n"; }
std::string NplateLine(int flangeType) {
  return D(static_cast<long long>(flangeType) + 1) + "\t:nplate\t:" + kJpNplate + "\r\n";
}
std::string DplateLine(int depth) { return F6(depth * 0.001) + "\t:dplate\t:" + kJpDplate + "\r\n"; }
std::string WindLine(const std::array<double, 2>& wind) {
  return F6(wind[0]) + " " + F6(wind[1]) + "\t:wind\t:" + kJpWind + "\r\n";
}
std::string MultiupLine(int multiup) { return D(multiup) + "\t:multiup\t:" + kJpMultiup + "\r\n"; }

// The replacement for a hand-edited opt.txt line, or false when the line holds none of the keys.
bool ReplaceOptLine(const TreeInput& t, bool automatic, const std::string& line, std::string& out) {
  auto has = [&line](const char* key) { return line.find(key) != std::string::npos; };
  if (has("/scax,scay,scaz")) {
    out = ScaleLine(t.modelSize[0]);
  } else if (has(":ist")) {
    out = IstLine(t.ist, "\n");  // the optimiser's own files end this line so
  } else if (has("/hhh")) {
    out = HhhLine(PlateThickness(t, automatic));
  } else if (has(":dmax")) {
    out = DmaxLine(F6(t.coverageRate * 0.01));
  } else if (has(":isca")) {
    out = IscaLine(automatic);
  } else if (has(":nplate")) {
    out = NplateLine(t.flangeType);
  } else if (has(":dplate")) {
    out = DplateLine(t.depth);
  } else if (has(":wind")) {
    out = WindLine(t.wind);
  } else if (has(":multiup")) {
    out = MultiupLine(t.multiup);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string TreeInput::TreeFileText() const {
  std::string s;
  s += D(initran) + "\t: initran\t:" + kJpInitran + "\r\n";
  s += D(npmax) + "\t: npmax\t:" + kJpNpmax + "\r\n";
  s += D(static_cast<long long>(startPoints.size())) + "\t: nfp\t:" + kJpNfp + "\r\n";
  s += FormatStartPoints() + "\t:" + kJpStartX + "\r\n";
  s += F2(delta[0]) + " " + F2(delta[1]) + " " + F2(delta[2]) + " " + F2(delta[3]) +
       "\t: delta\t:" + kJpDelta + "\r\n";
  s += F2(ddelta) + "\t: ddelta\t" + kJpDdelta + "\r\n";
  s += F2(angle) + "\t: angle\t:" + kJpAngle + "\r\n";
  s += F2(dangle) + "\t: dangle\t:" + kJpDangle + "\r\n";
  s += F2(dminlen) + "\t: dminlen\t:" + kJpDminlen + "\r\n";
  s += F2(dminang) + "\t: dminang\t:" + kJpDminang + "\r\n";
  s += D(igr) + "\t: igr\t:" + kJpIgr + "\r\n";
  s += D(inum) + "\t: inum\t:" + kJpInum + "\r\n";
  s += F2(ymax) + "\t: ymax\t:" + kJpYmax + "\r\n";
  s += D(ist) + "\t: ist\t:" + kJpIst + "\r\n";
  s += D(static_cast<long long>(avoidRegions.size())) + "\t: nr\t:" + kJpNr + "\r\n";
  for (const Point3D& r : avoidRegions) {
    s += F2(r.x) + " " + F2(r.y) + "\t: cx,cy\t:" + kJpAvoidCentre + "\r\n";
    s += F2(r.z) + "\t: rr\t:" + kJpAvoidRadius + "\r\n";
  }
  s += D(static_cast<long long>(allowedRegions.size())) + "\t: nr2\t:" + kJpNr2 + "\r\n";
  for (const Point3D& r : allowedRegions) {
    s += F2(r.x) + " " + F2(r.y) + "\t: cx2,cy2\t:" + kJpAllowedCentre + "\r\n";
    s += F2(r.z) + "\t: rr2\t:" + kJpAllowedRadius + "\r\n";
  }
  const double size = modelSize[0];
  s += F2(size) + " " + F2(size) + " " + F2(size) + "\t: scax,scay,scaz\t: " + kJpScale + "\r\n";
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
  s += ".2d9 .3d0 .77d2\t/eee,dmu,rr\r\n";
  s += HhhLine(PlateThickness(*this, automatic));
  s += ".325d6\t/sb\r\n";
  s += ScaleLine(size);
  s += std::string("4\t: ncs\t:") + kJpNcs + "\r\n";
  s += IstLine(ist, "\r\n");
  s += std::string("500\t:nmax\t\t:") + kJpNmax + "\r\n";
  s += DmaxLine(PresetValue(size, 8));
  s += D(icor) + "\t:icor\t:" + kJpIcor + "\r\n";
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
