// STL reading and the network of an STL model, with hashed lookups so that real models import quickly.
#include "surface/stl_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "common/plane_geometry.h"
#include "common/tokens.h"

namespace vornak {

namespace {

constexpr double kNodeTolerance = 2.220446049250313e-16;

// --- text -----------------------------------------------------------------------------------------

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Up to max tokens of a line (runs of spaces and tabs separate them); returns how many were found.
int LineTokens(std::string_view line, std::string_view* tokens, int max) {
  int count = 0;
  size_t i = 0;
  while (count < max) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    tokens[count++] = line.substr(start, i - start);
  }
  return count;
}

double NumberOrZero(const std::string_view* tokens, int count, int k) {
  return k < count ? TokenNumber(tokens[k]) : 0.0;
}

// What the shared text reader delivers for these bytes: 256-byte chunks, each cut at its first NUL.
std::string TextAsReadTextFileSeesIt(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t p = 0; p < bytes.size(); p += 256) {
    std::string_view chunk = bytes.substr(p, 256);
    out.append(chunk.substr(0, chunk.find('\0')));
  }
  return out;
}

// --- binary ---------------------------------------------------------------------------------------

uint32_t LittleEndian32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

double FloatAt(const char* p) { return static_cast<double>(std::bit_cast<float>(LittleEndian32(p))); }

Point3D PointAt(const char* p) { return {FloatAt(p), FloatAt(p + 4), FloatAt(p + 8)}; }

// A file's bytes a piece at a time, with the text the shared text reader would make of them gathered
// on the way (each 256-byte chunk cut at its first NUL).
class PieceReader {
 public:
  explicit PieceReader(const StlByteReader& read) : read_(read), buffer_(kPiece) {}

  // The next n bytes (n at most a piece) in one run, or null when the file ends first.
  const char* Take(size_t n) {
    if (end_ - begin_ < n) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      while (end_ < n)
        if (!Fill()) return nullptr;
    }
    const char* p = buffer_.data() + begin_;
    begin_ += n;
    return p;
  }

  // Reads to the end of the file; returns how many bytes it held.
  uint64_t Finish() {
    do begin_ = end_ = 0;
    while (Fill());
    return total_;
  }

  const std::string& Text() const { return text_; }

 private:
  // Large enough that the reads cost little, small enough to stay in cache.
  static constexpr size_t kPiece = size_t{1} << 16;

  bool Fill() {
    const size_t got = std::min(read_(buffer_.data() + end_, buffer_.size() - end_), buffer_.size() - end_);
    if (got == 0) return false;
    See(buffer_.data() + end_, got);
    end_ += got;
    return true;
  }

  void See(const char* p, size_t n) {
    while (n > 0) {
      const size_t take = std::min<size_t>(n, 256 - total_ % 256);
      if (!chunkCut_) {
        const char* nul = static_cast<const char*>(std::memchr(p, '\0', take));
        text_.append(p, nul ? static_cast<size_t>(nul - p) : take);
        chunkCut_ = nul != nullptr;
      }
      total_ += take;
      p += take;
      n -= take;
      if (total_ % 256 == 0) chunkCut_ = false;
    }
  }

  const StlByteReader& read_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  uint64_t total_ = 0;
  bool chunkCut_ = false;
  std::string text_;
};

void ReadBinaryStl(std::string_view bytes, uint32_t count, std::vector<StlPolygon>& polygons,
                   std::vector<Point3D>& normals, double scale) {
  polygons.reserve(count);
  normals.reserve(count);
  for (uint32_t t = 0; t < count; ++t) {
    const char* record = bytes.data() + 84 + 50 * static_cast<size_t>(t);
    normals.push_back(PointAt(record));
    StlPolygon polygon;
    polygon.reserve(3);
    for (int k = 1; k <= 3; ++k) {
      Point3D v = PointAt(record + 12 * k);
      polygon.push_back({v.x * scale, v.y * scale, v.z * scale});
    }
    polygons.push_back(std::move(polygon));
  }
}

// --- hashing --------------------------------------------------------------------------------------

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// Cells 2^-40 wide: far wider than the tolerance, so a vertex near no cell border needs one lookup.
// Scaling by a power of two and flooring are exact, so the cell of a value is well defined.
constexpr int kCellExponent = 40;

uint64_t CellOf(double x) {
  // A multiplication by 2^40 is exact (an overflow gives infinity, as ldexp would) and far cheaper.
  constexpr double kScale = static_cast<double>(1ULL << kCellExponent);
  double c = std::floor(x * kScale) + 0.0;  // -0.0 and +0.0 share a cell
  return std::bit_cast<uint64_t>(c);
}

struct CellKey {
  uint64_t x, y, z;
};

// Nodes by cell, each cell's nodes chained in node order, so that the first match in a chain is the
// lowest-numbered one in that cell.
class NodeGrid {
 public:
  explicit NodeGrid(size_t expectedNodes) {
    size_t capacity = 16;
    while (capacity < 2 * expectedNodes) capacity *= 2;
    slots_.resize(capacity);
    next_.reserve(expectedNodes);
    filter_.assign(kFilterBits / 64, 0);
    pending_.reserve(kPendingMax);
  }

  // The first node (lowest index) within the tolerance of v in every coordinate, or -1.
  int32_t Find(const std::vector<BoneNode>& nodes, const Point3D& v) {
    uint64_t xs[2], ys[2], zs[2];
    int nx = Candidates(v.x, xs), ny = Candidates(v.y, ys), nz = Candidates(v.z, zs);
    int32_t best = -1;
    for (int a = 0; a < nx; ++a)
      for (int b = 0; b < ny; ++b)
        for (int c = 0; c < nz; ++c) {
          const uint64_t key = Hash({xs[a], ys[b], zs[c]});
          if (!InFilter(key)) continue;
          PlacePending();
          const Slot* slot = Lookup(key);
          if (!slot) continue;
          for (int32_t n = slot->head; n >= 0 && (best < 0 || n < best); n = next_[static_cast<size_t>(n)]) {
            const BoneNode& p = nodes[static_cast<size_t>(n)];
            if (std::fabs(p.x - v.x) < kNodeTolerance && std::fabs(p.y - v.y) < kNodeTolerance &&
                std::fabs(p.z - v.z) < kNodeTolerance) {
              best = n;
              break;
            }
          }
        }
    return best;
  }

  // Adds node n (the next index) at position v. The node is marked in the filter at once and placed
  // in the table when a lookup needs it: placing many at a time lets their cache misses overlap.
  void Insert(const Point3D& v, int32_t n) {
    next_.push_back(-1);
    const uint64_t key = Hash({CellOf(v.x), CellOf(v.y), CellOf(v.z)});
    filter_[(key >> kFilterShift) / 64] |= uint64_t{1} << ((key >> kFilterShift) % 64);
    pending_.push_back({key, n});
    if (pending_.size() == kPendingMax) PlacePending();
  }

 private:
  // A cell is known by a 64-bit hash of its key, not the key: two cells that share a hash share one
  // chain, which only lengthens it, since every chained node is compared within the tolerance and the
  // chain stays in node order. Half the size keeps the table in cache far longer.
  struct Slot {
    uint64_t key = 0;
    int32_t head = -1;
    int32_t tail = -1;
  };

  // The cells that can hold a value within the tolerance of x. The window is widened to twice the
  // tolerance to cover rounding of x +- tolerance and of the comparison itself; it is far narrower
  // than a cell, so it meets at most two.
  static int Candidates(double x, uint64_t out[2]) {
    out[0] = CellOf(x - 2 * kNodeTolerance);
    out[1] = CellOf(x + 2 * kNodeTolerance);
    return out[0] == out[1] ? 1 : 2;
  }

  static uint64_t Hash(const CellKey& k) { return Mix(k.x ^ Mix(k.y ^ Mix(k.z))); }

  // One bit per group of hashed cells, set when a node lies in one of them: a vertex of a new node (a
  // third of a mesh's lookups) is told so by a table a few hundred kilobytes large, which stays in
  // cache, instead of by a probe of the large one.
  static constexpr int kFilterShift = 64 - 22;
  static constexpr size_t kFilterBits = size_t{1} << 22;
  static constexpr size_t kPendingMax = 1024;

  // In node order, so every chain stays in node order.
  void PlacePending() {
    for (const Pending& p : pending_) {
      if (2 * (used_ + 1) > slots_.size()) Grow();
      Slot& slot = Place(p.key);
      if (slot.head < 0) {
        slot.head = p.node;
      } else {
        next_[static_cast<size_t>(slot.tail)] = p.node;
      }
      slot.tail = p.node;
    }
    pending_.clear();
  }
  bool InFilter(uint64_t key) const {
    return (filter_[(key >> kFilterShift) / 64] >> ((key >> kFilterShift) % 64)) & 1;
  }

  const Slot* Lookup(uint64_t key) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = key & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.head < 0) return nullptr;
      if (s.key == key) return &s;
    }
  }

  Slot& Place(uint64_t key) {
    size_t mask = slots_.size() - 1;
    for (size_t i = key & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.head < 0) {
        s.key = key;
        ++used_;
        return s;
      }
      if (s.key == key) return s;
    }
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.head < 0) continue;
      size_t i = s.key & mask;
      while (slots_[i].head >= 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::vector<int32_t> next_;
  std::vector<uint64_t> filter_;
  struct Pending {
    uint64_t key;
    int32_t node;
  };
  std::vector<Pending> pending_;
  size_t used_ = 0;
};

// Unordered node pairs already joined by a member.
class PairSet {
 public:
  explicit PairSet(size_t expected) {
    size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    slots_.assign(capacity, kEmpty);
  }

  // True when the pair was new.
  bool Insert(int32_t a, int32_t b) {
    uint64_t lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
    uint64_t key = lo << 32 | hi;
    if (2 * (used_ + 1) > slots_.size()) Grow();
    size_t mask = slots_.size() - 1;
    for (size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == key) return false;
      if (slots_[i] == kEmpty) {
        slots_[i] = key;
        ++used_;
        return true;
      }
    }
  }

 private:
  static constexpr uint64_t kEmpty = ~0ULL;  // node indices are below 2^31, so no pair is all ones

  void Grow() {
    std::vector<uint64_t> old = std::move(slots_);
    slots_.assign(old.size() * 2, kEmpty);
    size_t mask = slots_.size() - 1;
    for (uint64_t key : old) {
      if (key == kEmpty) continue;
      size_t i = Mix(key) & mask;
      while (slots_[i] != kEmpty) i = (i + 1) & mask;
      slots_[i] = key;
    }
  }

  std::vector<uint64_t> slots_;
  size_t used_ = 0;
};

// Unordered node pairs already joined, kept as a short list of higher neighbours per lower node: a
// mesh's node has about six, and the lists of nodes made close together lie close in memory, which a
// hashed set of pairs cannot offer. A node with more neighbours spills the rest into a PairSet.
class JoinedPairs {
 public:
  explicit JoinedPairs(size_t expectedNodes) : overflow_(64) { lists_.reserve(expectedNodes); }

  void AddNode() { lists_.emplace_back(); }

  // True when the pair was new.
  bool Insert(int32_t a, int32_t b) {
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    List& l = lists_[static_cast<size_t>(lo)];
    const int n = std::min<int>(l.count, kInline);
    for (int k = 0; k < n; ++k)
      if (l.higher[k] == hi) return false;
    if (l.count < kInline) {
      l.higher[l.count++] = hi;
      return true;
    }
    return overflow_.Insert(lo, hi);
  }

 private:
  static constexpr int kInline = 7;
  struct List {
    int32_t count = 0;
    int32_t higher[kInline];
  };
  std::vector<List> lists_;
  PairSet overflow_;
};

// The node an exact copy of a vertex took, by the vertex's bits. A node is the first within the
// tolerance of its own coordinates (had an earlier one been, the node would not have been made), so a
// vertex equal to a node bit for bit takes that node without the tolerance search. A small table of the
// recently met vertices catches the repeats a mesh file has close together.
class RecentVertices {
 public:
  RecentVertices() : slots_(kSize) {}

  int32_t Find(const std::vector<BoneNode>& nodes, const Point3D& v) const {
    const uint64_t h = Hash(v);
    const Slot& slot = slots_[h >> (64 - kBits)];
    // The check word keeps a new vertex from reading the coordinates of whatever old node shares its
    // slot, a miss to main memory for every new node.
    if (slot.node < 0 || slot.check != static_cast<uint32_t>(h)) return -1;
    const BoneNode& p = nodes[static_cast<size_t>(slot.node)];
    return Bits(p.x) == Bits(v.x) && Bits(p.y) == Bits(v.y) && Bits(p.z) == Bits(v.z) ? slot.node : -1;
  }

  void Remember(const BoneNode& p, int32_t n) {
    const uint64_t h = Hash({p.x, p.y, p.z});
    slots_[h >> (64 - kBits)] = {n, static_cast<uint32_t>(h)};
  }

 private:
  static constexpr int kBits = 15;
  static constexpr size_t kSize = size_t{1} << kBits;
  struct Slot {
    int32_t node = -1;
    uint32_t check = 0;
  };
  static uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }
  static uint64_t Hash(const Point3D& v) {
    return Mix(Bits(v.x) * 0x9E3779B97F4A7C15ULL ^ Bits(v.y) * 0xC2B2AE3D27D4EB4FULL ^
               Bits(v.z) * 0x165667B19E3779F9ULL);
  }
  std::vector<Slot> slots_;
};

// The tolerance search, with the exact repeats answered first.
class NodeIndex {
 public:
  explicit NodeIndex(size_t expectedNodes) : grid_(expectedNodes) {}

  int32_t Find(const std::vector<BoneNode>& nodes, const Point3D& v) {
    int32_t n = recent_.Find(nodes, v);
    if (n >= 0) return n;
    n = grid_.Find(nodes, v);
    if (n >= 0) recent_.Remember(nodes[static_cast<size_t>(n)], n);
    return n;
  }

  void Insert(const std::vector<BoneNode>& nodes, int32_t n) {
    const BoneNode& p = nodes[static_cast<size_t>(n)];
    grid_.Insert({p.x, p.y, p.z}, n);
    recent_.Remember(p, n);
  }

 private:
  NodeGrid grid_;
  RecentVertices recent_;
};

// One polygon as the build sees it: its vertices in a row, and its normal entry (null when it has none).
struct PolygonView {
  const Point3D* v = nullptr;
  size_t n = 0;
  const Point3D* normal = nullptr;
};

Point3D UnitNormalOf(const Point3D* v, size_t n);

Point3D NormalOfPolygon(const PolygonView& polygon) {
  if (polygon.normal) {
    const Point3D& n = *polygon.normal;
    double len = Length(n);
    // A length that underflowed or overflowed says nothing about the direction either.
    if (len > 0.0 && std::isfinite(len)) return {n.x / len, n.y / len, n.z / len};
  }
  return UnitNormalOf(polygon.v, polygon.n);
}

bool Near(const Point3D& a, const Point3D& b) {
  return std::fabs(a.x - b.x) < kNodeTolerance && std::fabs(a.y - b.y) < kNodeTolerance &&
         std::fabs(a.z - b.z) < kNodeTolerance;
}

// The nodes of a polygon's first three vertices as the build would resolve them one after the other (an
// existing node first, else an earlier new vertex of this polygon), without adding any: a new vertex is
// -1 - k. False when the triangle would join a node to itself or spans no area.
bool ResolveTriangle(const Point3D* p, const std::vector<BoneNode>& nodes, NodeIndex& grid, int32_t id[3]) {
  const Point3D n = Cross(p[1] - p[0], p[2] - p[0]);
  if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0) return false;
  for (int k = 0; k < 3; ++k) {
    id[k] = grid.Find(nodes, p[k]);
    if (id[k] >= 0) continue;
    id[k] = -1 - k;
    for (int j = 0; j < k; ++j)
      if (id[j] < 0 && Near(p[j], p[k])) {
        id[k] = id[j];
        break;
      }
  }
  return id[0] != id[1] && id[1] != id[2] && id[0] != id[2];
}

// The build over any source of polygons: polygonAt(i, scratch) gives polygon i (scratch holds room for
// three vertices and a normal when the source has to decode them). False, with out emptied, when a
// source reports a coordinate that is not finite.
template <typename PolygonAt>
bool BuildNetwork(size_t count, size_t vertices, PolygonAt polygonAt, StlNetwork& out) {
  out = StlNetwork();
  out.min = {kFltMax, kFltMax, kFltMax};
  out.max = {-kFltMax, -kFltMax, -kFltMax};
  // Closed meshes have about half as many vertices as triangles, and three halves as many edges; an
  // open one has more of both along its border. A quarter more is reserved, so that a mesh with a border
  // is not copied to twice the room near its end: room reserved and never written costs no memory.
  const size_t nodes = vertices / 6 + vertices / 24 + 64;
  NodeIndex grid(nodes);
  JoinedPairs joined(nodes);
  out.nodes.reserve(nodes);
  out.restraints.reserve(nodes);
  out.normals.reserve(nodes);
  out.members.reserve(count * 3 / 2 + count * 3 / 8 + 64);
  out.triangles.reserve(count);
  std::vector<int32_t> index;
  Point3D scratch[4];
  for (size_t i = 0; i < count; ++i) {
    const PolygonView polygon = polygonAt(i, scratch);
    if (!polygon.v) {
      out = StlNetwork();
      return false;
    }
    // Resolved up front so a degenerate triangle adds nothing; distinct corners resolve as one by one.
    int32_t first[3] = {-1, -1, -1};
    const bool triangle = polygon.n >= 3;
    if (triangle && !ResolveTriangle(polygon.v, out.nodes, grid, first)) {
      ++out.degenerate;
      continue;
    }
    bool haveNormal = false;
    Point3D normal;
    index.clear();
    for (size_t k = 0; k < polygon.n; ++k) {
      const Point3D& v = polygon.v[k];
      int32_t node = k < 3 && triangle ? first[k] : grid.Find(out.nodes, v);
      if (node < 0) {
        if (!haveNormal) {
          normal = NormalOfPolygon(polygon);
          haveNormal = true;
        }
        node = static_cast<int32_t>(out.nodes.size());
        out.restraints.push_back(v.z < 0.01 ? 255 : 0);
        out.nodes.push_back({v.x, v.y, v.z, 0});
        out.normals.push_back(normal);
        grid.Insert(out.nodes, node);
        joined.AddNode();
      }
      if (v.x < out.min.x) out.min.x = v.x;
      if (v.y < out.min.y) out.min.y = v.y;
      if (v.z < out.min.z) out.min.z = v.z;
      if (v.x > out.max.x) out.max.x = v.x;
      if (v.y > out.max.y) out.max.y = v.y;
      if (v.z > out.max.z) out.max.z = v.z;
      index.push_back(node);
    }
    if (triangle) {
      int32_t i0 = index[0], i1 = index[1], i2 = index[2];
      out.triangles.push_back({i0, i1, i2, 0});
      for (auto [a, b] : {std::pair{i0, i1}, std::pair{i1, i2}, std::pair{i2, i0}})
        if (joined.Insert(a, b)) out.members.push_back({a, b});
    }
  }
  return true;
}

bool Finite(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

int ReadAsciiStl(std::string_view text, std::vector<StlPolygon>* polygons, std::vector<Point3D>* normals,
                 double scale, StlTextError* error) {
  if (!polygons) return 0;
  StlPolygon loop;
  bool open = false;
  // The first vertex of the open loop that is not three numbers; it refuses the file only when its
  // loop is kept (a loop dropped or cut off at the end of the file reads nothing anyway).
  StlTextError bad;
  std::string_view tokens[5];
  size_t i = 0;
  size_t line = 1;
  while (i < text.size()) {
    while (i < text.size() && IsLineBreak(text[i])) {
      // CR LF, LF and a lone CR each end one line.
      line += text[i] == '\n' || i + 1 == text.size() || text[i + 1] != '\n';
      ++i;
    }
    size_t start = i;
    while (i < text.size() && !IsLineBreak(text[i])) ++i;
    int count = LineTokens(text.substr(start, i - start), tokens, 5);
    if (count == 0) continue;
    std::string_view key = tokens[0];
    if (key == "vertex") {
      if (open) {
        double xyz[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k < 3 && k + 1 < count; ++k) {
          // A missing coordinate reads as 0, as a file cut in the middle of a line has it.
          if (WholeTokenNumber(tokens[k + 1], xyz[k]) || bad.line != 0) continue;
          bad.line = line;
          std::string_view rest = text.substr(start, i - start);
          rest.remove_prefix(static_cast<size_t>(tokens[0].data() - rest.data()));
          while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
          bad.text = std::string(rest);
          bad.token = std::string(tokens[k + 1]);
        }
        loop.push_back({xyz[0] * scale, xyz[1] * scale, xyz[2] * scale});
      }
    } else if (key == "facet") {
      if (normals)
        normals->push_back(
            {NumberOrZero(tokens, count, 2), NumberOrZero(tokens, count, 3), NumberOrZero(tokens, count, 4)});
    } else if (key == "outer") {
      loop.clear();  // a loop still open is dropped
      bad = StlTextError();
      open = true;
    } else if (key == "endloop") {
      if (open) {
        if (bad.line != 0) {
          if (error) *error = std::move(bad);
          polygons->clear();
          if (normals) normals->clear();
          return -1;
        }
        polygons->push_back(std::move(loop));
        loop = StlPolygon();
        open = false;
      }
    } else if (key == "endfacet" || key == "endsolid") {
      loop.clear();
      bad = StlTextError();
      open = false;
    }
    // "solid" names the model; the name is not used.
  }
  return static_cast<int>(polygons->size());
}

bool StlHasUpperCaseKeywords(std::string_view text) {
  static constexpr std::string_view kKeywords[] = {"solid",   "facet",    "outer",   "vertex",
                                                   "endloop", "endfacet", "endsolid"};
  std::string_view token[1];
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsLineBreak(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsLineBreak(text[i])) ++i;
    if (LineTokens(text.substr(start, i - start), token, 1) == 0) continue;
    const std::string_view t = token[0];
    bool upper = false;
    std::string lower(t);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
        upper = true;
      }
    if (upper)
      for (std::string_view k : kKeywords)
        if (lower == k) return true;
  }
  return false;
}

uint32_t BinaryStlCount(std::string_view bytes) {
  return bytes.size() < 84 ? 0 : LittleEndian32(bytes.data() + 80);
}

StlFormat ReadStl(std::string_view bytes, std::vector<StlPolygon>& polygons, std::vector<Point3D>& normals,
                  double scale, StlTextError* error, bool readBinary) {
  polygons.clear();
  normals.clear();
  bool hasNul = bytes.find('\0') != std::string_view::npos;
  std::string cut;
  if (hasNul) cut = TextAsReadTextFileSeesIt(bytes);
  StlTextError textError;
  const int read =
      ReadAsciiStl(hasNul ? std::string_view(cut) : bytes, &polygons, &normals, scale, &textError);
  if (read > 0) return StlFormat::kAscii;
  const StlFormat text = read < 0 ? StlFormat::kBadVertex : StlFormat::kAscii;
  if (read < 0 && error) *error = textError;
  if (bytes.size() < 84) return text;
  uint32_t count = BinaryStlCount(bytes);
  uint64_t size = 84 + 50 * static_cast<uint64_t>(count);
  // Some writers pad the last record or append a few bytes; less than a record is no triangle.
  if (bytes.size() >= size && bytes.size() - size < 50) {
    polygons.clear();
    normals.clear();
    if (readBinary) ReadBinaryStl(bytes, count, polygons, normals, scale);
    return StlFormat::kBinary;
  }
  // Text never holds a NUL byte; packed floats nearly always do. Without one, the header's count is
  // just four characters of text.
  if (bytes.size() < size && hasNul) {
    polygons.clear();
    normals.clear();
    return StlFormat::kShortBinary;
  }
  return text;
}

bool StlCoordinatesFinite(const std::vector<StlPolygon>& polygons) {
  for (const StlPolygon& polygon : polygons)
    for (const Point3D& v : polygon)
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  return true;
}

Point3D StlPolygonNormal(const StlPolygon& polygon) { return UnitNormalOf(polygon.data(), polygon.size()); }

namespace {

Point3D UnitNormalOf(const Point3D* polygon, size_t size) {
  if (size < 3) return {0, 0, 1};
  Point3D a = polygon[2] - polygon[1];
  Point3D b = polygon[0] - polygon[1];
  Point3D n = Normalise(Cross(a, b));
  if (std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) return n;
  // Edges beyond about 1e154 overflow the cross product; the direction survives a common scaling.
  double m = std::max(
      {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
  if (m > 0.0 && std::isfinite(m)) {
    n = Normalise(Cross(a * (1.0 / m), b * (1.0 / m)));
    if (std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) return n;
  }
  return {0, 0, 1};
}

}  // namespace

void BuildStlNetwork(const std::vector<StlPolygon>& polygons, const std::vector<Point3D>& normals,
                     StlNetwork& out) {
  size_t vertices = 0;
  for (const StlPolygon& polygon : polygons) vertices += polygon.size();
  BuildNetwork(
      polygons.size(), vertices,
      [&](size_t i, Point3D*) {
        return PolygonView{polygons[i].data(), polygons[i].size(),
                           i < normals.size() ? &normals[i] : nullptr};
      },
      out);
}

StlFormat ReadStlNetwork(std::string_view bytes, StlNetwork& out, bool& finite, StlTextError* error) {
  size_t at = 0;
  const StlByteReader fromMemory = [&](char* buffer, size_t size) {
    size = std::min(size, bytes.size() - at);
    std::memcpy(buffer, bytes.data() + at, size);
    at += size;
    return size;
  };
  if (ReadBinaryStlNetwork(fromMemory, bytes.size(), out, finite, error)) return StlFormat::kBinary;
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  const StlFormat format = ReadStl(bytes, polygons, normals, 1.0, error);
  if (format != StlFormat::kAscii && format != StlFormat::kBinary) return format;
  finite = StlCoordinatesFinite(polygons);
  if (finite) BuildStlNetwork(polygons, normals, out);
  return format;
}

bool ReadBinaryStlNetwork(const StlByteReader& read, uint64_t fileSize, StlNetwork& out, bool& finite,
                          StlTextError* error) {
  out = StlNetwork();
  finite = true;
  if (fileSize < 84) return false;
  PieceReader in(read);
  const char* header = in.Take(84);
  if (!header) return false;
  const uint32_t count = LittleEndian32(header + 80);
  const uint64_t size = 84 + 50 * static_cast<uint64_t>(count);
  if (fileSize < size || fileSize - size >= 50) return false;
  bool ended = false;
  finite = BuildNetwork(
      count, 3 * static_cast<size_t>(count),
      [&](size_t, Point3D* scratch) {
        const char* record = in.Take(50);
        if (!record) {
          ended = true;
          return PolygonView{};
        }
        scratch[3] = PointAt(record);
        for (int k = 0; k < 3; ++k) {
          scratch[k] = PointAt(record + 12 * (k + 1));
          // A float that is not finite stays so as a double: the model is refused.
          if (!Finite(scratch[k])) return PolygonView{};
        }
        return PolygonView{scratch, 3, &scratch[3]};
      },
      out);
  // The text is judged over the whole file, also when a coordinate ended the build early.
  if (ended || in.Finish() != fileSize) {
    out = StlNetwork();
    finite = true;
    return false;
  }
  // Only "endloop" adds a loop or refuses one, so text without it reads as nothing.
  const std::string& text = in.Text();
  if (text.find("endloop") != std::string::npos) {
    std::vector<StlPolygon> polygons;
    std::vector<Point3D> normals;
    StlTextError textError;
    const int loops = ReadAsciiStl(text, &polygons, &normals, 1.0, &textError);
    if (loops > 0) {
      out = StlNetwork();
      finite = true;
      return false;
    }
    if (loops < 0 && error) *error = std::move(textError);
  }
  return true;
}

double NormaliseStlNetwork(StlNetwork& net) {
  if (net.nodes.empty()) return 1.0;
  const Point3D min = net.min;
  double s = std::max(net.max.x - min.x, net.max.y - min.y);
  double dz = net.max.z - min.z;
  if (s > 0.0 && std::isfinite(s) && std::isfinite(dz / s)) {
    for (BoneNode& n : net.nodes) {
      n.x = (n.x - min.x) / s;
      n.y = (n.y - min.y) / s;
      n.z = (n.z - min.z) / s;
    }
    return s;
  }
  for (BoneNode& n : net.nodes) {
    n.x = n.x - min.x;
    n.y = n.y - min.y;
    n.z = n.z - min.z;
  }
  return 1.0;
}

}  // namespace vornak
