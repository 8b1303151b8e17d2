// Readers of tree.txt and surf.txt and the writer of the network files. Input comes from another
// program's hand (or a user's editor): every value is checked, and a refusal names the line.
#include "tree_files.h"

#include <cmath>
#include <map>
#include <string_view>

#include "common/exchange_labels.h"
#include "common/number_format.h"
#include "common/tokens.h"

namespace vornak::tree {

namespace {

struct Line {
  int number = 0;  // 1-based line number in the file
  std::string text;
};

// Lines without their CR LF or LF; blank lines are kept so that the numbers stay right.
std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t start = 0;
  int number = 1;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({number++, std::move(line)});
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t\r\v\f") == std::string_view::npos; }

// One labelled line of tree.txt: "values TAB : label ..." (the comment after the label may be Shift-JIS;
// its bytes never include a tab, a blank or a colon, so the label is the first word after the colon).
struct Entry {
  int number = 0;
  std::string values;
};

namespace tt = exchange::tree_txt;

template <size_t N>
bool IsOneOf(const std::string& label, const exchange::Label* const (&labels)[N]) {
  for (const exchange::Label* l : labels)
    if (label == l->name) return true;
  return false;
}

class TreeReader {
 public:
  std::string error;

  bool Read(const std::string& text) {
    int nfpLine = 0;
    bool startSeen = false;
    for (const Line& line : SplitLines(text)) {
      if (IsBlank(line.text)) continue;
      size_t colon = line.text.find(':');
      if (colon == std::string::npos) return Fail(line.number, "no ':' after the values");
      std::string values = line.text.substr(0, colon);
      std::vector<std::string> words;
      SplitTokens(std::string_view(line.text).substr(colon + 1), " \t", words);
      std::string label = words.empty() ? std::string() : words[0];
      if (nfpLine != 0 && !startSeen) {
        // The line after nfp carries the starting points and no label of its own.
        if (IsOneOf(label, tt::kSingleLines) || IsOneOf(label, tt::kCircleLines))
          return Fail(line.number,
                      "the x coordinates of the starting points must follow the nfp line (line " +
                          FormatInt(nfpLine) + ")");
        start_ = {line.number, values};
        startSeen = true;
        continue;
      }
      if (IsOneOf(label, tt::kSingleLines)) {
        auto [it, inserted] = single_.emplace(label, Entry{line.number, values});
        if (!inserted)
          return Fail(line.number,
                      label + " is given twice (first on line " + FormatInt(it->second.number) + ")");
        if (label == tt::kNfp.name) nfpLine = line.number;
      } else if (IsOneOf(label, tt::kCircleLines)) {
        regions_[label].push_back({line.number, values});
      }
      // Other labels belong to nobody here and are passed over.
    }
    if (nfpLine != 0 && !startSeen) {
      error = "tree.txt: the line of starting points after nfp (line " + FormatInt(nfpLine) + ") is missing";
      return false;
    }
    return true;
  }

  bool Int(const char* label, int& out) {
    const Entry* e = Find(label);
    if (!e) return false;
    std::vector<std::string> tokens;
    if (SplitTokens(e->values, " \t", tokens) != 1)
      return Fail(e->number, std::string(label) + ": one integer expected, found " + Count(tokens.size()));
    if (!ParseIntField(tokens[0], out))
      return Fail(e->number, std::string(label) + ": \"" + tokens[0] + "\" is not an integer");
    return true;
  }

  bool Numbers(const Entry& e, const std::string& label, size_t count, double* out) {
    std::vector<std::string> tokens;
    SplitTokens(e.values, " \t", tokens);
    if (tokens.size() != count)
      return Fail(e.number, label + ": " + Count(count) + (count == 1 ? " number" : " numbers") +
                                " expected, found " + Count(tokens.size()));
    for (size_t i = 0; i < count; ++i)
      if (!ParseNumberField(tokens[i], out[i]))
        return Fail(e.number, label + ": \"" + tokens[i] + "\" is not a number");
    return true;
  }

  bool Numbers(const char* label, size_t count, double* out) {
    const Entry* e = Find(label);
    return e && Numbers(*e, label, count, out);
  }

  bool StartPoints(int nfp, std::vector<double>& out) {
    std::vector<std::string> tokens;
    SplitTokens(start_.values, " \t", tokens);
    if (tokens.size() != static_cast<size_t>(nfp))
      return Fail(start_.number, "nfp (line " + FormatInt(single_[tt::kNfp.name].number) + ") announces " +
                                     Count(nfp) + " starting points, the line holds " + Count(tokens.size()));
    out.assign(tokens.size(), 0.0);
    for (size_t i = 0; i < tokens.size(); ++i)
      if (!ParseNumberField(tokens[i], out[i]))
        return Fail(start_.number, "starting point \"" + tokens[i] + "\" is not a number");
    return true;
  }

  // count circles from the centre and radius lines with the given labels, paired in file order.
  bool Circles(const char* countLabel, int count, const char* centreLabel, const char* radiusLabel,
               std::vector<Circle>& out) {
    const std::vector<Entry>& centres = regions_[centreLabel];
    const std::vector<Entry>& radii = regions_[radiusLabel];
    int countLine = single_[countLabel].number;
    for (const auto* list : {&centres, &radii}) {
      if (list->size() != static_cast<size_t>(count)) {
        error = "tree.txt: " + std::string(countLabel) + " (line " + FormatInt(countLine) + ") announces " +
                Count(count) + " circles, the file has " + Count(list->size()) + " " +
                (list == &centres ? centreLabel : radiusLabel) + " lines";
        return false;
      }
    }
    out.clear();
    for (int i = 0; i < count; ++i) {
      double c[2], r = 0.0;
      if (!Numbers(centres[static_cast<size_t>(i)], centreLabel, 2, c)) return false;
      if (!Numbers(radii[static_cast<size_t>(i)], radiusLabel, 1, &r)) return false;
      if (r < 0.0)
        return Fail(radii[static_cast<size_t>(i)].number,
                    std::string(radiusLabel) + ": a radius cannot be negative");
      out.push_back({c[0], c[1], r});
    }
    return true;
  }

  // Range checks after a successful read name the line of the value.
  bool Check(bool ok, const char* label, const std::string& what) {
    if (ok) return true;
    return Fail(single_[label].number, std::string(label) + ": " + what);
  }

 private:
  const Entry* Find(const char* label) {
    auto it = single_.find(label);
    if (it == single_.end()) {
      error = std::string("tree.txt: no line with the label \"") + label + "\"";
      return nullptr;
    }
    return &it->second;
  }
  bool Fail(int line, const std::string& what) {
    error = "tree.txt line " + FormatInt(line) + ": " + what;
    return false;
  }
  static std::string Count(size_t n) { return FormatInt(static_cast<long long>(n)); }

  std::map<std::string, Entry> single_;
  std::map<std::string, std::vector<Entry>> regions_;
  Entry start_;
};

bool InClosedRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

}  // namespace

bool ParseTreeFile(const std::string& text, TreeParameters& out, std::string& error) {
  TreeReader r;
  TreeParameters p;
  int nfp = 0, nr = 0, nr2 = 0;
  bool ok = r.Read(text) && r.Int(tt::kInitran.name, p.initran) && r.Int(tt::kNpmax.name, p.npmax) &&
            r.Int(tt::kNfp.name, nfp) &&
            r.Check(nfp >= 0, tt::kNfp.name, "the number of starting points cannot be negative") &&
            r.StartPoints(nfp, p.startPoints) && r.Numbers(tt::kDelta.name, 4, p.delta.data()) &&
            r.Numbers(tt::kDdelta.name, 1, &p.ddelta) && r.Numbers(tt::kAngle.name, 1, &p.angle) &&
            r.Numbers(tt::kDangle.name, 1, &p.dangle) && r.Numbers(tt::kDminlen.name, 1, &p.dminlen) &&
            r.Numbers(tt::kDminang.name, 1, &p.dminang) && r.Numbers(tt::kYmax.name, 1, &p.ymax) &&
            r.Int(tt::kIst.name, p.ist) && r.Int(tt::kNr.name, nr) &&
            r.Check(nr >= 0, tt::kNr.name, "the number of avoid regions cannot be negative") &&
            r.Circles(tt::kNr.name, nr, tt::kAvoidCentre.name, tt::kAvoidRadius.name, p.avoidRegions) &&
            r.Int(tt::kNr2.name, nr2) &&
            r.Check(nr2 >= 0, tt::kNr2.name, "the number of allowed regions cannot be negative") &&
            r.Circles(tt::kNr2.name, nr2, tt::kAllowedCentre.name, tt::kAllowedRadius.name, p.allowedRegions);
  ok = ok && r.Check(p.npmax >= 1, tt::kNpmax.name, "the maximum number of nodes must be at least 1") &&
       r.Check(p.delta[0] > 0.0 && p.delta[1] > 0.0 && p.delta[2] > 0.0 && p.delta[3] > 0.0, tt::kDelta.name,
               "every zone length must be greater than 0") &&
       r.Check(InClosedRange(p.ddelta, 0.0, 1.0), tt::kDdelta.name,
               "the length scatter must lie between 0 and 1") &&
       r.Check(InClosedRange(p.angle, 0.0, 180.0), tt::kAngle.name,
               "the branch angle must lie between 0 and 180") &&
       r.Check(InClosedRange(p.dangle, 0.0, 1.0), tt::kDangle.name,
               "the angle scatter must lie between 0 and 1") &&
       r.Check(InClosedRange(p.dminlen, 0.0, 1.0), tt::kDminlen.name,
               "the minimum length ratio must lie between 0 and 1") &&
       r.Check(InClosedRange(p.dminang, 0.0, 1.0), tt::kDminang.name,
               "the minimum angle ratio must lie between 0 and 1") &&
       r.Check(p.ymax > 0.0, tt::kYmax.name, "the maximum y coordinate must be greater than 0");
  if (!ok) {
    error = r.error;
    return false;
  }
  out = std::move(p);
  return true;
}

bool ParseSurfaceFile(const std::string& text, SurfacePatches& out, std::string& error) {
  // Rows are runs of point lines; every row ends at an empty line (or at the end of the file).
  struct Row {
    int firstLine = 0;
    std::vector<Point3D> points;
  };
  std::vector<Row> rows;
  bool inRow = false;
  std::vector<std::string> tokens;
  for (const Line& line : SplitLines(text)) {
    if (IsBlank(line.text)) {
      inRow = false;
      continue;
    }
    if (!inRow) rows.push_back({line.number, {}});
    inRow = true;
    if (SplitTokens(line.text, " \t", tokens) != 3) {
      error = "surf.txt line " + FormatInt(line.number) + ": three numbers (x y z) expected, found " +
              FormatInt(static_cast<long long>(tokens.size()));
      return false;
    }
    double c[3];
    for (int k = 0; k < 3; ++k) {
      if (!ParseNumberField(tokens[static_cast<size_t>(k)], c[k])) {
        error = "surf.txt line " + FormatInt(line.number) + ": \"" + tokens[static_cast<size_t>(k)] +
                "\" is not a number";
        return false;
      }
    }
    rows.back().points.push_back({c[0], c[1], c[2]});
  }
  if (rows.empty()) {
    error = "surf.txt: the file holds no control points";
    return false;
  }
  const size_t nu = rows[0].points.size();
  for (const Row& row : rows) {
    if (row.points.size() != nu) {
      error = "surf.txt line " + FormatInt(row.firstLine) + ": this row has " +
              FormatInt(static_cast<long long>(row.points.size())) + " points, the first row has " +
              FormatInt(static_cast<long long>(nu));
      return false;
    }
  }
  if (rows.size() % 4 != 0) {
    error = "surf.txt: " + FormatInt(static_cast<long long>(rows.size())) +
            " rows of control points; the four patches need the same number of rows each";
    return false;
  }
  const size_t nv = rows.size() / 4;
  // Degrees 1..12: the evaluation forms its binomial coefficients from 32-bit factorials.
  if (nu < 2 || nv < 2 || nu > 13 || nv > 13) {
    error = "surf.txt: patches of " + FormatInt(static_cast<long long>(nu)) + " x " +
            FormatInt(static_cast<long long>(nv)) + " control points; 2 to 13 are usable in each direction";
    return false;
  }
  SurfacePatches result;
  for (size_t q = 0; q < 4; ++q) {
    auto patch = std::make_unique<CBezierPatch>(static_cast<int>(nu) - 1, static_cast<int>(nv) - 1);
    for (size_t j = 0; j < nv; ++j)
      for (size_t i = 0; i < nu; ++i) patch->points[i + j * nu] = rows[q * nv + j].points[i];
    result.patches.push_back(std::move(patch));
  }
  out = std::move(result);
  return true;
}

NetworkText FormatNetwork(const std::vector<Point3D>& nodes, const std::vector<std::array<int, 2>>& members) {
  NetworkText t;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Point3D& p = nodes[i];
    t.nodes += FormatInt(static_cast<long long>(i) + 1) + " " + FormatGeneral(p.x, 17) + " " +
               FormatGeneral(p.y, 17) + " " + FormatGeneral(p.z, 17) + "\n";
  }
  for (size_t i = 0; i < members.size(); ++i)
    t.members += FormatInt(static_cast<long long>(i) + 1) + " " + FormatInt(members[i][0] + 1LL) + " " +
                 FormatInt(members[i][1] + 1LL) + "\n";
  return t;
}

}  // namespace vornak::tree
