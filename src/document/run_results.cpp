// Reading a run's result files into RunResults, its fingerprint, and the sidecar's JSON form.
#include "document/run_results.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>

#include "common/tokens.h"
#include "optimise/bone_tree.h"

namespace vornak {

namespace {

using Json = nlohmann::json;

constexpr const char* kFormat = "vornak-results";
constexpr int kVersion = 2;
// A value no sound run produces; beyond it a token is taken for damage, not a result.
constexpr double kAbsurd = 1e30;

class Hash {
 public:
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
  }
  void Add(double v) {
    if (v == 0) v = 0;  // -0 and +0 are the same geometry
    Add(&v, sizeof v);
  }
  void Add(int32_t v) { Add(&v, sizeof v); }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ull;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(at, nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    at = nl + 1;
  }
  return out;
}

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> t;
  SplitTokens(line, " \t,", t);
  return t;
}

bool Number(const std::string& token, double& v) {
  return ParseNumberField(token, v) && std::isfinite(v) && std::fabs(v) < kAbsurd;
}

bool Index(const std::string& token, int count, int& index) {
  int v = 0;
  if (!ParseIntField(token, v) || v < 1 || v > count) return false;
  index = v - 1;
  return true;
}

std::string Where(const char* file, size_t line) {
  return std::string(file) + " line " + std::to_string(line + 1);
}

double Magnitude(double a, double b) { return std::sqrt(a * a + b * b); }

// Reads "number v1 v2 ..." rows of `width` values into per-node vectors.
void ReadNodeRows(const std::vector<std::string>& lines, size_t first, const char* file, int nodes,
                  std::vector<NodeVector>& out, std::vector<std::string>& notes) {
  out.assign(static_cast<size_t>(nodes), NodeVector{});
  std::vector<char> seen(static_cast<size_t>(nodes), 0);
  for (size_t l = first; l < lines.size(); ++l) {
    std::vector<std::string> t = Tokens(lines[l]);
    if (t.empty()) continue;
    int node = 0;
    NodeVector v{};
    bool ok = t.size() >= 7 && Index(t[0], nodes, node);
    for (int d = 0; ok && d < 6; ++d) ok = Number(t[static_cast<size_t>(d) + 1], v[static_cast<size_t>(d)]);
    if (!ok) {
      notes.push_back(Where(file, l) + " is not a node row and was left out");
      continue;
    }
    out[static_cast<size_t>(node)] = v;
    seen[static_cast<size_t>(node)] = 1;
  }
  if (std::find(seen.begin(), seen.end(), 1) == seen.end()) out.clear();
}

void ReadCheckFile(const std::string& text, RunResults& r) {
  const std::vector<std::string> lines = Lines(text);
  if (lines.empty()) {
    r.notes.push_back("check.txt is empty");
    return;
  }
  const std::vector<std::string> header = Tokens(lines[0]);
  std::map<std::string, size_t> column;
  std::vector<size_t> checkColumns;
  std::vector<std::string> names;
  for (size_t i = 0; i < header.size(); ++i) {
    column[header[i]] = i;
    if (header[i].rfind("u_", 0) == 0 && header[i].size() > 2) {
      checkColumns.push_back(i);
      names.push_back(header[i].substr(2));
    }
  }
  for (const char* need : {"member", "ratio", "governing"}) {
    if (!column.count(need)) {
      r.notes.push_back(std::string("check.txt has no column ") + need + ": no check data");
      return;
    }
  }
  const int count = static_cast<int>(r.members.size());
  std::vector<MemberResult> members = r.members;
  for (size_t l = 1; l < lines.size(); ++l) {
    std::vector<std::string> t = Tokens(lines[l]);
    if (t.empty()) continue;
    int j = 0;
    bool ok = t.size() == header.size() && Index(t[column["member"]], count, j);
    MemberResult m = ok ? members[static_cast<size_t>(j)] : MemberResult{};
    m.utilisation.assign(names.size(), kNoValue);
    for (size_t c = 0; ok && c < checkColumns.size(); ++c) ok = Number(t[checkColumns[c]], m.utilisation[c]);
    ok = ok && Number(t[column["ratio"]], m.ratio);
    auto optional = [&](const char* name, double& v) {
      auto it = column.find(name);
      if (ok && it != column.end()) ok = Number(t[it->second], v);
    };
    optional("N_Ed", m.axial);
    optional("N_cr", m.nCr);
    optional("chi", m.chi);
    const double geometric = m.length;
    optional("L", m.length);
    // The largest moments and torque along the member, where the checks found them.
    double my = kNoValue, mz = kNoValue, torque = kNoValue;
    optional("My_max", my);
    optional("Mz_max", mz);
    optional("T_max", torque);
    if (my == my && mz == mz) m.spanM = std::max(m.spanM, Magnitude(my, mz));
    if (torque == torque) m.spanT = std::fabs(torque);
    if (!(m.length > 0)) m.length = geometric;  // no length given: the network's own
    if (!ok) {
      r.notes.push_back(Where("check.txt", l) + " is not a member row: no check data");
      return;
    }
    m.governing = t[column["governing"]];
    members[static_cast<size_t>(j)] = std::move(m);
  }
  r.members = std::move(members);
  r.checkNames = std::move(names);
  r.haveChecks = true;
}

void ReadBuckleFile(const std::string& text, int nodes, RunResults& r) {
  const std::vector<std::string> lines = Lines(text);
  std::vector<std::string> first = lines.empty() ? std::vector<std::string>{} : Tokens(lines[0]);
  if (first.empty() || first[0] != "lambda_cr") {
    r.notes.push_back("buckle.txt does not start with lambda_cr and was left out");
    return;
  }
  std::vector<double> lambdas;
  for (size_t i = 1; i < first.size(); ++i) {
    double v = 0;
    if (!Number(first[i], v)) {
      r.notes.push_back("buckle.txt line 1 holds a value that is not a number; it was left out");
      return;
    }
    lambdas.push_back(v);
  }
  std::sort(lambdas.begin(), lambdas.end());
  r.lambdas = std::move(lambdas);
  if (!r.lambdas.empty()) ReadNodeRows(lines, 1, "buckle.txt", nodes, r.mode, r.notes);
}

double SteelWeightOf(const std::string& message) {
  const char* label = "Steel weight: ";
  size_t at = message.find(label);
  if (at == std::string::npos) return kNoValue;
  size_t end = message.find_first_of(" \r\n", at + std::strlen(label));
  double v = 0;
  std::string token =
      message.substr(at + std::strlen(label), end == std::string::npos ? end : end - at - std::strlen(label));
  return Number(token, v) ? v : kNoValue;
}

double NumberFrom(const Json& j) {
  if (j.is_number()) return j.get<double>();
  if (j.is_null()) return kNoValue;
  throw std::runtime_error("a number was expected");
}

// A node number of the file: a whole number in the int range (the network check comes later).
int32_t NodeFrom(const Json& j) {
  if (!j.is_number_integer()) throw std::runtime_error("a node number was expected");
  const long long v = j.get<long long>();
  if (v < 1 || v > INT32_MAX) throw std::runtime_error("a node number out of range");
  return static_cast<int32_t>(v - 1);
}

template <size_t N>
std::array<double, N> ArrayFrom(const Json& j) {
  if (!j.is_array() || j.size() != N)
    throw std::runtime_error("a list of " + std::to_string(N) + " numbers was expected");
  std::array<double, N> a{};
  for (size_t i = 0; i < N; ++i) a[i] = NumberFrom(j[i]);
  return a;
}

std::vector<NodeVector> NodeVectorsFrom(const Json& j) {
  std::vector<NodeVector> out;
  if (!j.is_array()) throw std::runtime_error("a list was expected");
  for (const Json& v : j) out.push_back(ArrayFrom<6>(v));
  return out;
}

}  // namespace

double MemberResult::Shear() const {
  return std::max(Magnitude(end1[1], end1[2]), Magnitude(end2[1], end2[2]));
}

double MemberResult::Torsion() const { return std::max({std::fabs(end1[3]), std::fabs(end2[3]), spanT}); }

int RunResults::LargestDisplacement(double& size) const {
  int best = -1;
  size = 0;
  for (size_t i = 0; i < displacements.size(); ++i) {
    const NodeVector& d = displacements[i];
    double s = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (best < 0 || s > size) {
      best = static_cast<int>(i);
      size = s;
    }
  }
  return best;
}

double RunResults::LargestRatio() const {
  double best = kNoValue;
  for (const MemberResult& m : members)
    if (m.HasRatio() && !(m.ratio <= best)) best = m.ratio;
  return best;
}

std::vector<int> RunResults::MembersByRatio() const {
  std::vector<int> order(members.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    const MemberResult& ma = members[static_cast<size_t>(a)];
    const MemberResult& mb = members[static_cast<size_t>(b)];
    if (ma.HasRatio() != mb.HasRatio()) return ma.HasRatio();
    return ma.HasRatio() && ma.ratio > mb.ratio;
  });
  return order;
}

uint64_t ResultsFingerprint(const CBoneTree& tree, double metresPerUnit) {
  Hash h;
  h.Add(metresPerUnit);
  h.Add(static_cast<int32_t>(tree.m_aNodes.size()));
  for (const BoneNode& n : tree.m_aNodes) {
    h.Add(n.x);
    h.Add(n.y);
    h.Add(n.z);
  }
  h.Add(static_cast<int32_t>(tree.m_aMembers.size()));
  for (const BoneMember& m : tree.m_aMembers) {
    h.Add(m.node1);
    h.Add(m.node2);
  }
  h.Add(static_cast<int32_t>(tree.m_aRestraints.size()));
  for (int32_t r : tree.m_aRestraints) h.Add(r);
  h.Add(static_cast<int32_t>(tree.m_aLoads.size()));
  for (const BoneLoad& l : tree.m_aLoads) {
    h.Add(l.node1);
    h.Add(l.node2);
    h.Add(l.px);
    h.Add(l.py);
    h.Add(l.pz);
  }
  h.Add(static_cast<int32_t>(tree.m_aSections.size()));
  for (const MemberSection& s : tree.m_aSections) {
    h.Add(s.node1);
    h.Add(s.node2);
    h.Add(s.size);
  }
  return h.Value();
}

RunResults ParseRunResults(const CBoneTree& tree, double metresPerUnit, const RunResultFiles& files) {
  RunResults r;
  r.present = true;
  r.metresPerUnit = metresPerUnit;
  const int nodes = static_cast<int>(tree.m_aNodes.size());
  const int count = static_cast<int>(tree.m_aMembers.size());
  r.members.resize(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    MemberResult& m = r.members[static_cast<size_t>(j)];
    m.node1 = tree.m_aMembers[static_cast<size_t>(j)].node1;
    m.node2 = tree.m_aMembers[static_cast<size_t>(j)].node2;
    Point3D a, b;
    if (tree.GetMemberEnds(j, a, b)) m.length = Length(b - a) * metresPerUnit;
  }
  // A row names its member by number and must join the same two nodes, else it belongs to another network.
  auto member = [&](const std::vector<std::string>& t, int& j) {
    int n1 = 0, n2 = 0;
    if (t.size() < 3 || !Index(t[0], count, j) || !Index(t[1], nodes, n1) || !Index(t[2], nodes, n2))
      return false;
    const MemberResult& m = r.members[static_cast<size_t>(j)];
    return (m.node1 == n1 && m.node2 == n2) || (m.node1 == n2 && m.node2 == n1);
  };
  if (files.optmem) {
    std::vector<std::string> t;
    SplitTokens(*files.optmem, " \t\r\n,", t);
    for (size_t g = 0; g + 3 < t.size(); g += 4) {
      int j = 0;
      double w = 0;
      std::vector<std::string> row(t.begin() + static_cast<long>(g), t.begin() + static_cast<long>(g) + 3);
      if (member(row, j) && Number(t[g + 3], w)) r.members[static_cast<size_t>(j)].width = w;
    }
  }
  if (files.force) {
    const std::vector<std::string> lines = Lines(*files.force);
    for (size_t l = 0; l < lines.size(); ++l) {
      std::vector<std::string> t = Tokens(lines[l]);
      if (t.empty()) continue;
      int j = 0;
      std::array<double, 12> f{};
      bool ok = t.size() >= 15 && member(t, j);
      for (size_t k = 0; ok && k < 12; ++k) ok = Number(t[k + 3], f[k]);
      if (!ok) {
        r.notes.push_back(Where("force.txt", l) + " is not a member row and was left out");
        continue;
      }
      MemberResult& m = r.members[static_cast<size_t>(j)];
      std::copy(f.begin(), f.begin() + 6, m.end1.begin());
      std::copy(f.begin() + 6, f.end(), m.end2.begin());
      // The far node pulls the member along +x when it is in tension.
      m.axial = (m.end2[0] - m.end1[0]) / 2;
      // Without loads along the member the moment varies linearly, so an end holds the largest.
      m.spanM = std::max(Magnitude(m.end1[4], m.end1[5]), Magnitude(m.end2[4], m.end2[5]));
    }
  }
  if (files.disp) ReadNodeRows(Lines(*files.disp), 0, "disp.txt", nodes, r.displacements, r.notes);
  if (files.check) {
    ReadCheckFile(*files.check, r);
  } else if (files.violate) {
    // Without check data the run still names the members above their limit, with the stress ratio.
    const std::vector<std::string> lines = Lines(*files.violate);
    for (size_t l = 1; l < lines.size(); ++l) {
      std::vector<std::string> t = Tokens(lines[l]);
      int j = 0;
      double ratio = 0;
      if (t.size() >= 4 && member(t, j) && Number(t[3], ratio)) {
        r.members[static_cast<size_t>(j)].ratio = ratio;
        r.members[static_cast<size_t>(j)].governing = t.size() >= 5 ? t[4] : "stress";
      }
    }
  }
  if (files.buckle) ReadBuckleFile(*files.buckle, nodes, r);
  if (files.para) {
    r.paraText = *files.para;
    for (const std::string& t : Tokens(Lines(*files.para).empty() ? std::string() : Lines(*files.para)[0])) {
      double v = 0;
      if (Number(t, v)) r.para.push_back(v);
    }
  }
  if (files.message) {
    r.message = *files.message;
    r.steelWeight = SteelWeightOf(r.message);
  }
  r.fingerprint = ResultsFingerprint(tree, metresPerUnit);
  return r;
}

bool ResultsFitNetwork(const RunResults& r, const CBoneTree& tree) {
  if (r.members.size() != tree.m_aMembers.size()) return false;
  for (size_t j = 0; j < r.members.size(); ++j)
    if (r.members[j].node1 != tree.m_aMembers[j].node1 || r.members[j].node2 != tree.m_aMembers[j].node2)
      return false;
  auto fits = [&](const std::vector<NodeVector>& v) { return v.empty() || v.size() == tree.m_aNodes.size(); };
  return fits(r.displacements) && fits(r.mode);
}

namespace {

// The writer builds the text directly: a network of 100,000 members saves in a blink, where a document
// tree of the same would take most of a second.
class JsonWriter {
 public:
  std::string out;
  void Raw(const char* text) { out += text; }
  void Number(double v) {
    if (!(v == v) || !std::isfinite(v)) {
      out += "null";
      return;
    }
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
  }
  void Int(long long v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
  }
  void String(const std::string& text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
      // Bytes that are not UTF-8 (a message in another encoding) are replaced, never written raw.
      out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
    }
    out += '"';
    for (char c : text) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\t') {
        out += "\\t";
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
        out += buf;
      } else {
        out += c;
      }
    }
    out += '"';
  }
  template <typename List, typename Each>
  void Array(const List& list, Each each) {
    out += '[';
    bool first = true;
    for (const auto& v : list) {
      if (!first) out += ',';
      first = false;
      each(v);
    }
    out += ']';
  }
  void Numbers(const std::vector<double>& v) {
    Array(v, [this](double x) { Number(x); });
  }
  template <size_t N>
  void Numbers(const std::array<double, N>& v) {
    Array(v, [this](double x) { Number(x); });
  }
  void Key(const char* name) {
    out += '"';
    out += name;
    out += "\":";
  }
};

// The columns of a member row, in order.
constexpr const char* kMemberColumns[] = {"node1", "node2", "width", "length",    "N", "spanM", "spanT",
                                          "Ncr",   "chi",   "ratio", "governing", "u", "end1",  "end2"};

}  // namespace

std::string ResultsToJson(const RunResults& r) {
  char fp[17];
  std::snprintf(fp, sizeof fp, "%016llx", static_cast<unsigned long long>(r.fingerprint));
  JsonWriter w;
  w.out.reserve(200 + r.members.size() * 260 + (r.displacements.size() + r.mode.size()) * 120);
  w.Raw("{\n");
  w.Key("format");
  w.String(kFormat);
  w.Raw(",\n");
  w.Key("version");
  w.Int(kVersion);
  w.Raw(",\n");
  w.Key("fingerprint");
  w.String(fp);
  w.Raw(",\n");
  w.Key("metresPerUnit");
  w.Number(r.metresPerUnit);
  w.Raw(",\n");
  w.Key("haveChecks");
  w.Raw(r.haveChecks ? "true" : "false");
  w.Raw(",\n");
  w.Key("checks");
  w.Array(r.checkNames, [&w](const std::string& n) { w.String(n); });
  w.Raw(",\n");
  w.Key("lambdaCr");
  w.Numbers(r.lambdas);
  w.Raw(",\n");
  w.Key("para");
  w.Numbers(r.para);
  w.Raw(",\n");
  w.Key("paraText");
  w.String(r.paraText);
  w.Raw(",\n");
  w.Key("message");
  w.String(r.message);
  w.Raw(",\n");
  w.Key("steelWeight");
  w.Number(r.steelWeight);
  w.Raw(",\n");
  w.Key("memberColumns");
  w.Array(kMemberColumns, [&w](const char* n) { w.String(n); });
  w.Raw(",\n");
  // One member a line, nodes 1-based.
  w.Key("members");
  w.Raw("[");
  for (size_t i = 0; i < r.members.size(); ++i) {
    const MemberResult& m = r.members[i];
    w.Raw(i ? ",\n[" : "\n[");
    w.Int(m.node1 + 1LL);
    w.Raw(",");
    w.Int(m.node2 + 1LL);
    for (double v : {m.width, m.length, m.axial, m.spanM, m.spanT, m.nCr, m.chi, m.ratio}) {
      w.Raw(",");
      w.Number(v);
    }
    w.Raw(",");
    w.String(m.governing);
    w.Raw(",");
    w.Numbers(m.utilisation);
    w.Raw(",");
    w.Numbers(m.end1);
    w.Raw(",");
    w.Numbers(m.end2);
    w.Raw("]");
  }
  w.Raw("],\n");
  for (const char* name : {"displacements", "mode"}) {
    const std::vector<NodeVector>& list = std::string(name) == "mode" ? r.mode : r.displacements;
    w.Key(name);
    w.Raw("[");
    for (size_t i = 0; i < list.size(); ++i) {
      w.Raw(i ? ",\n" : "\n");
      w.Numbers(list[i]);
    }
    w.Raw(std::string(name) == "mode" ? "]\n" : "],\n");
  }
  w.Raw("}\n");
  return std::move(w.out);
}

bool ResultsFromJson(const std::string& text, RunResults& out, std::string& why) {
  try {
    const Json j = Json::parse(text);
    if (!j.is_object() || j.value("format", std::string()) != kFormat) {
      why = "not a results file";
      return false;
    }
    if (!j.at("version").is_number_integer() || j.at("version").get<long long>() != kVersion) {
      why = "written by another version of the program";
      return false;
    }
    RunResults r;
    r.present = true;
    const std::string fp = j.at("fingerprint").get<std::string>();
    size_t used = 0;
    r.fingerprint = std::stoull(fp, &used, 16);
    if (used != fp.size()) throw std::runtime_error("a damaged fingerprint");
    r.metresPerUnit = NumberFrom(j.at("metresPerUnit"));
    r.haveChecks = j.at("haveChecks").get<bool>();
    r.checkNames = j.at("checks").get<std::vector<std::string>>();
    for (const Json& v : j.at("lambdaCr")) r.lambdas.push_back(NumberFrom(v));
    for (const Json& v : j.at("para")) r.para.push_back(NumberFrom(v));
    r.paraText = j.at("paraText").get<std::string>();
    r.message = j.at("message").get<std::string>();
    r.steelWeight = NumberFrom(j.at("steelWeight"));
    std::vector<std::string> columns = j.at("memberColumns").get<std::vector<std::string>>();
    if (!std::equal(columns.begin(), columns.end(), std::begin(kMemberColumns), std::end(kMemberColumns)))
      throw std::runtime_error("members in other columns");
    const Json& members = j.at("members");
    if (!members.is_array()) throw std::runtime_error("members is not a list");
    r.members.reserve(members.size());
    for (const Json& row : members) {
      if (!row.is_array() || row.size() != std::size(kMemberColumns))
        throw std::runtime_error("a member row of the wrong length");
      MemberResult m;
      m.node1 = NodeFrom(row[0]);
      m.node2 = NodeFrom(row[1]);
      m.width = NumberFrom(row[2]);
      m.length = NumberFrom(row[3]);
      m.axial = NumberFrom(row[4]);
      m.spanM = NumberFrom(row[5]);
      m.spanT = NumberFrom(row[6]);
      m.nCr = NumberFrom(row[7]);
      m.chi = NumberFrom(row[8]);
      m.ratio = NumberFrom(row[9]);
      m.governing = row[10].get<std::string>();
      if (!row[11].is_array()) throw std::runtime_error("a member's checks are not a list");
      for (const Json& v : row[11]) m.utilisation.push_back(NumberFrom(v));
      // A member the checks left out has none; any other has one value per check.
      if (!m.utilisation.empty() && m.utilisation.size() != r.checkNames.size())
        throw std::runtime_error("a member with the wrong number of checks");
      m.end1 = ArrayFrom<6>(row[12]);
      m.end2 = ArrayFrom<6>(row[13]);
      r.members.push_back(std::move(m));
    }
    r.displacements = NodeVectorsFrom(j.at("displacements"));
    r.mode = NodeVectorsFrom(j.at("mode"));
    out = std::move(r);
    return true;
  } catch (const std::exception& e) {
    why = std::string("damaged (") + e.what() + ")";
    return false;
  }
}

std::string ResultsSidecarPath(const std::string& designPath) { return designPath + ".results.json"; }

}  // namespace vornak
