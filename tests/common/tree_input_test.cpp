// TreeInput: the "tinput" record, its old versions and malformed forms, the start-point and preset
// helpers, and the tree.txt, opt.txt and dv.txt texts against fixtures written from the format tables.
#include "common/tree_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/archive.h"
#include "common/text_file.h"
#include "tests/support/archive_bytes.h"

namespace vornak {
namespace {

using Bytes = test_support::ArchiveBytes;

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VORNAK_TEST_DATA) + "/exchange/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything the record holds, and the fields it does not hold, compared field by field.
void ExpectSameRecord(const TreeInput& a, const TreeInput& b) {
  EXPECT_EQ(a.modelSize, b.modelSize);
  EXPECT_EQ(a.initran, b.initran);
  EXPECT_EQ(a.npmax, b.npmax);
  EXPECT_EQ(a.startPoints, b.startPoints);
  EXPECT_EQ(a.delta, b.delta);
  EXPECT_EQ(a.ddelta, b.ddelta);
  EXPECT_EQ(a.angle, b.angle);
  EXPECT_EQ(a.dangle, b.dangle);
  EXPECT_EQ(a.dminlen, b.dminlen);
  EXPECT_EQ(a.dminang, b.dminang);
  EXPECT_EQ(a.igr, b.igr);
  EXPECT_EQ(a.inum, b.inum);
  EXPECT_EQ(a.ymax, b.ymax);
  EXPECT_EQ(a.ist, b.ist);
  EXPECT_EQ(a.avoidRegions, b.avoidRegions);
  EXPECT_EQ(a.allowedRegions, b.allowedRegions);
  EXPECT_EQ(a.startMode, b.startMode);
  EXPECT_EQ(a.lengthRandomness, b.lengthRandomness);
  EXPECT_EQ(a.angleRandomness, b.angleRandomness);
  EXPECT_EQ(a.wind, b.wind);
  EXPECT_EQ(a.multiup, b.multiup);
}

// The stored form of the defaults, item by item.
Bytes DefaultRecordBytes() {
  Bytes e;
  e.str("3").f64(20.0).f64(20.0).f64(20.0).i32(200).i32(5000).i32(7);
  for (double v : {0.1, 0.25, 0.35, 0.48, 0.68, 0.8, 0.95}) e.f64(v);
  for (double v : {0.08, 0.1, 0.1, 0.1, 0.3, 40.0, 0.3, 0.02, 0.02}) e.f64(v);
  e.i32(0).i32(0).f64(1.0).i32(1).i32(0).i32(1).f64(0.5).f64(0.6).f64(3.0).i32(0).i32(0).i32(0);
  e.f64(0.0).f64(1.0).i32(10).str("3");
  return e;
}

TEST(TreeInputRecord, DefaultStoredFormIsByteExact) {
  TreeInput t;
  ArchiveWriter w;
  t.Write(w);
  EXPECT_EQ(w.bytes(), DefaultRecordBytes().b);
}

TEST(TreeInputRecord, RoundTripsWhateverTheListSizes) {
  TreeInput empty;
  empty.startPoints.clear();
  empty.allowedRegions.clear();
  TreeInput full;
  full.modelSize = {12.5, -3.0, 1e-300};
  full.initran = -7;
  full.npmax = 123456;
  full.startPoints = {0.0, 0.125, 1.0, 0.3333333333333333};
  full.delta = {0.01, 0.02, 0.03, 0.04};
  full.ddelta = 0.5;
  full.angle = 33.3;
  full.dangle = 0.1;
  full.dminlen = 0.005;
  full.dminang = 1.5;
  full.igr = 1;
  full.inum = 1;
  full.ymax = 3.0;
  full.ist = 5;
  full.avoidRegions = {{0.25, 0.75, 0.1}, {0.6, 0.4, 0.05}, {0.0, 0.0, 0.0}};
  full.allowedRegions = {{0.5, 0.6, 3.0}, {0.1, 0.2, 0.3}};
  full.startMode = 1;
  full.lengthRandomness = 2;
  full.angleRandomness = 1;
  full.wind = {-0.6, 0.8};
  full.multiup = 65000;
  for (const TreeInput* src : {&empty, &full}) {
    ArchiveWriter w;
    src->Write(w);
    TreeInput back;
    ArchiveReader r(w.bytes());
    back.Read(r);
    EXPECT_TRUE(r.AtEnd());
    ExpectSameRecord(*src, back);
    EXPECT_EQ(back.nfp, static_cast<int>(src->startPoints.size()));
    EXPECT_EQ(back.nr, static_cast<int>(src->avoidRegions.size()));
    EXPECT_EQ(back.nr2, static_cast<int>(src->allowedRegions.size()));
    ArchiveWriter again;
    back.Write(again);
    EXPECT_EQ(again.bytes(), w.bytes());
  }
}

TEST(TreeInputRecord, CountsAreTheListSizesNotTheCopies) {
  TreeInput t;
  t.nfp = 99;
  t.nr = 5;
  t.nr2 = -1;
  ArchiveWriter w;
  t.Write(w);
  EXPECT_EQ(w.bytes(), DefaultRecordBytes().b);
}

TEST(TreeInputRecord, FieldsOutsideTheRecordKeepTheirDefaults) {
  TreeInput src;
  src.thickness = 1;
  src.coverageRate = 99;
  src.icor = 2;
  src.minMemberLength = 0.5;
  ArchiveWriter w;
  src.Write(w);
  TreeInput back;
  ArchiveReader r(w.bytes());
  back.Read(r);
  TreeInput fresh;
  EXPECT_EQ(back.thickness, fresh.thickness);
  EXPECT_EQ(back.coverageRate, fresh.coverageRate);
  EXPECT_EQ(back.icor, fresh.icor);
  EXPECT_EQ(back.minMemberLength, fresh.minMemberLength);
  EXPECT_EQ(back.presets, fresh.presets);
}

// Items 2 to 15 of a record with one start point and one avoid region.
Bytes Version1Body() {
  Bytes e;
  e.f64(5.0).f64(6.0).f64(7.0).i32(11).i32(22).i32(1).f64(0.5);
  for (double v : {0.01, 0.02, 0.03, 0.04, 0.2, 30.0, 0.2, 0.01, 0.03}) e.f64(v);
  e.i32(1).i32(0).f64(2.0).i32(3).i32(1).f64(0.1).f64(0.2).f64(0.3).i32(0).i32(0).i32(1).i32(2);
  return e;
}

TEST(TreeInputRecord, OlderVersionsKeepTheDefaultsTheyDoNotHold) {
  struct Case {
    std::string version;
    bool hasWind, hasMultiup;
  };
  for (const Case& c : {Case{"1", false, false}, Case{"2", true, false}, Case{" +3", true, true}}) {
    Bytes e;
    e.str(c.version);
    e.b += Version1Body().b;
    if (c.hasWind) e.f64(0.6).f64(-0.8);
    if (c.hasMultiup) e.i32(4);
    e.str(c.version);
    TreeInput t;
    ArchiveReader r(e.b);
    t.Read(r);
    EXPECT_TRUE(r.AtEnd()) << c.version;
    EXPECT_EQ(t.modelSize, (std::array<double, 3>{5.0, 6.0, 7.0}));
    EXPECT_EQ(t.initran, 11);
    EXPECT_EQ(t.npmax, 22);
    EXPECT_EQ(t.startPoints, std::vector<double>{0.5});
    EXPECT_EQ(t.nfp, 1);
    EXPECT_EQ(t.delta, (std::array<double, 4>{0.01, 0.02, 0.03, 0.04}));
    EXPECT_EQ(t.dminang, 0.03);
    EXPECT_EQ(t.igr, 1);
    EXPECT_EQ(t.ymax, 2.0);
    EXPECT_EQ(t.ist, 3);
    EXPECT_EQ(t.avoidRegions, (std::vector<Point3D>{{0.1, 0.2, 0.3}}));
    EXPECT_TRUE(t.allowedRegions.empty());
    EXPECT_EQ(t.nr2, 0);
    EXPECT_EQ(t.lengthRandomness, 1);
    EXPECT_EQ(t.angleRandomness, 2);
    EXPECT_EQ(t.wind, (c.hasWind ? std::array<double, 2>{0.6, -0.8} : std::array<double, 2>{0.0, 1.0}));
    EXPECT_EQ(t.multiup, c.hasMultiup ? 4 : 10);
  }
}

TEST(TreeInputRecord, VersionZeroReadsOnlyTheTrailer) {
  Bytes e;
  e.str("x").str("anything");
  TreeInput t;
  ArchiveReader r(e.b);
  t.Read(r);
  EXPECT_TRUE(r.AtEnd());
  ExpectSameRecord(t, TreeInput());
}

TEST(TreeInputRecord, EveryTruncationIsAnErrorAndChangesNothing) {
  ArchiveWriter w;
  TreeInput src;
  src.avoidRegions = {{0.1, 0.2, 0.3}};
  src.initran = 1;
  src.Write(w);
  const std::string& all = w.bytes();
  for (size_t n = 0; n < all.size(); ++n) {
    TreeInput t;
    t.initran = 77;
    ArchiveReader r(std::string_view(all).substr(0, n));
    EXPECT_THROW(t.Read(r), ArchiveError) << n;
    EXPECT_EQ(t.initran, 77) << n;
    EXPECT_TRUE(t.avoidRegions.empty()) << n;
  }
}

TEST(TreeInputRecord, HugeAndNegativeCountsAreRefused) {
  // Offsets of the three counts in a default record: after "3" (2 bytes), 3 doubles, 2 ints.
  const size_t nfpAt = 2 + 24 + 8;
  const size_t nrAt = nfpAt + 4 + 7 * 8 + 9 * 8 + 8 + 8 + 4;
  const size_t nr2At = nrAt + 4;
  const std::string good = DefaultRecordBytes().b;
  for (size_t at : {nfpAt, nrAt, nr2At}) {
    for (int32_t count : {1000000, 0x7FFFFFFF, -1, INT32_MIN}) {
      std::string bad = good;
      std::memcpy(&bad[at], &count, 4);
      TreeInput t;
      ArchiveReader r(bad);
      try {
        t.Read(r);
        ADD_FAILURE() << "count " << count << " at " << at << " was accepted";
      } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), count < 0 ? ArchiveError::Kind::Format : ArchiveError::Kind::Truncated);
      }
      EXPECT_EQ(t.startPoints.size(), 7u);
    }
  }
}

TEST(TreeInputPresets, FindPresetAndPresetValue) {
  TreeInput t;
  struct Case {
    double size;
    int preset;
    const char* ratio;
  };
  for (const Case& c :
       {Case{10, 0, "0.3"}, Case{10.5, 1, "0.3"}, Case{20, 1, "0.3"}, Case{25, 2, "0.3"}, Case{50, 2, "0.3"},
        Case{1, 0, "0.3"}, Case{0.5, -1, "0"}, Case{60, -1, "0"}, Case{0.9999999, -1, "0"}}) {
    EXPECT_EQ(t.FindPreset(c.size), c.preset) << c.size;
    EXPECT_EQ(t.PresetValue(c.size, 8), c.ratio) << c.size;
  }
  EXPECT_EQ(t.PresetValue(25, 2), "0.050");
  EXPECT_EQ(t.PresetValue(5, 3), "-1");
  EXPECT_EQ(t.PresetValue(5, 9), "0");  // no such token
  for (const auto& tokens : t.presetTokens) EXPECT_EQ(tokens.size(), 9u);
}

TEST(TreeInputStartPoints, ParseAndFormat) {
  TreeInput t;
  const std::vector<double> before = t.startPoints;
  EXPECT_EQ(t.ParseStartPoints(""), -1);
  EXPECT_EQ(t.ParseStartPoints(" \t\r\n"), -1);
  EXPECT_EQ(t.startPoints, before);
  EXPECT_EQ(t.ParseStartPoints("0.25 0.5 0.75"), 3);
  EXPECT_EQ(t.startPoints, (std::vector<double>{0.25, 0.5, 0.75}));
  EXPECT_EQ(t.ParseStartPoints("\t0.1\r\nabc 2e-1x\n-.5"), 4);
  EXPECT_EQ(t.startPoints, (std::vector<double>{0.1, 0.0, 0.2, -0.5}));
  // A comma is not a separator here: "0.3,0.4" reads as 0.3.
  EXPECT_EQ(t.ParseStartPoints("0.3,0.4"), 1);
  EXPECT_EQ(t.startPoints, std::vector<double>{0.3});

  t.startPoints = {0.1, 0.25};
  EXPECT_EQ(t.FormatStartPoints(), "0.10 0.25 ");
  t.startPoints = {0.125, 0.375, -0.125, 0.005};  // exact halves round away from zero; 0.005 is below half
  EXPECT_EQ(t.FormatStartPoints(), "0.13 0.38 -0.13 0.01 ");
  t.startPoints.clear();
  EXPECT_EQ(t.FormatStartPoints(), "");
}

TEST(TreeInputFiles, TreeFileOfTheDefaultsMatchesTheFixture) {
  TreeInput t;
  const std::string text = t.TreeFileText();
  EXPECT_EQ(text, Fixture("tree_default.txt"));
  size_t lines = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) lines += text[i] == '\r' && text[i + 1] == '\n';
  EXPECT_EQ(lines, 19u);
}

TEST(TreeInputFiles, TreeFileWithRegionsMatchesTheFixture) {
  TreeInput t;
  t.initran = 7;
  t.npmax = 123;
  t.startPoints.clear();
  t.nfp = 3;  // stale copy: the line holds the list size
  t.delta = {0.05, 0.06, 0.07, 0.08};
  t.ddelta = 0.25;
  t.angle = 35.5;
  t.dangle = 0.4;
  t.dminlen = 0.03;
  t.dminang = 0.04;
  t.igr = 1;
  t.inum = 1;
  t.ymax = 3.0;
  t.ist = 4;
  t.avoidRegions = {{0.25, 0.75, 0.1}, {0.6, 0.4, 0.05}};
  t.allowedRegions = {{0.5, 0.6, 3.0}, {0.1, 0.2, 0.3}};
  t.modelSize = {12.5, 99.0, 99.0};
  EXPECT_EQ(t.TreeFileText(), Fixture("tree_regions.txt"));
}

TEST(TreeInputFiles, OptTemplateWhenThereIsNoUsableFile) {
  TreeInput t;
  const std::string expected = Fixture("opt_template.txt");
  EXPECT_EQ(t.OptFileText(nullptr, false), expected);
  // A file holding only line ends rebuilds to nothing, so the template is written.
  const std::string blank = "\r\n\n\r\r";
  EXPECT_EQ(t.OptFileText(&blank, false), expected);
  const std::string empty;
  EXPECT_EQ(t.OptFileText(&empty, false), expected);

  TreeInput a;
  a.modelSize = {60.0, 1.0, 1.0};
  a.ist = 2;
  a.thickness = 12;  // automatic: 0.05 whatever the thickness
  a.flangeType = 1;
  a.depth = 500;
  a.wind = {0.25, -0.5};
  a.multiup = 7;
  EXPECT_EQ(a.OptFileText(nullptr, true), Fixture("opt_template_auto.txt"));
}

TEST(TreeInputFiles, EditedOptFileIsUpdatedInPlace) {
  TreeInput t;
  t.thickness = 40;
  t.coverageRate = 45;
  t.depth = 250;
  t.ist = 3;
  t.modelSize = {15.0, 1.0, 1.0};
  const std::string in = Fixture("opt_edited_in.txt");
  EXPECT_EQ(t.OptFileText(&in, false), Fixture("opt_edited_out.txt"));
}

TEST(TreeInputFiles, AutomaticModeSetsHhhAndIsca) {
  TreeInput t;
  t.thickness = 20;
  const std::string in = "0.02\t/hhh\r\n0\t:isca\r\n";
  const std::string out = t.OptFileText(&in, true);
  EXPECT_EQ(out.substr(0, out.find('\r')), "0.050000\t/hhh");
  EXPECT_EQ(out.substr(out.find('\n') + 1, 2), "1\t");
  const std::string manual = t.OptFileText(&in, false);
  EXPECT_EQ(manual.substr(0, manual.find('\r')), "0.020000\t/hhh");
}

TEST(TreeInputFiles, SectionFileInBothModes) {
  TreeInput t;
  t.width1 = 7;
  EXPECT_EQ(t.SectionFileText(true), "0.001 0.025 0.05 0.075");
  EXPECT_EQ(t.SectionFileText(false), "0.001 0.007000 0.090000 0.120000");
  TreeInput d;
  EXPECT_EQ(d.SectionFileText(false), "0.001 0.050000 0.090000 0.120000");
}

class TreeInputWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vornak_tinput_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::string Read(const char* name) const {
    std::string s;
    EXPECT_TRUE(ReadWholeFile(Path(name), s));
    return s;
  }
  size_t FileCount() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_)) ++n;
    return n;
  }
  std::filesystem::path dir_;
};

TEST_F(TreeInputWriters, WriteTheTextsAsBuilt) {
  TreeInput t;
  EXPECT_EQ(t.WriteTreeFile(Path("tree.txt")), 0);
  EXPECT_EQ(Read("tree.txt"), t.TreeFileText());
  EXPECT_EQ(t.WriteSectionFile(Path("dv.txt"), false), 0);
  EXPECT_EQ(Read("dv.txt"), t.SectionFileText(false));
  EXPECT_EQ(t.WriteOptFile(Path("opt.txt"), false), 0);
  EXPECT_EQ(Read("opt.txt"), Fixture("opt_template.txt"));
  EXPECT_NE(t.WriteTreeFile(Path("missing/tree.txt")), 0);
  EXPECT_NE(t.WriteSectionFile(Path("missing/dv.txt"), true), 0);
  EXPECT_NE(t.WriteOptFile(Path("missing/opt.txt"), true), 0);
}

TEST_F(TreeInputWriters, OptFileIsRewrittenFromTheUsersFileAndLeavesNoTemporary) {
  ASSERT_EQ(WriteTextFile(Path("opt.txt"), Fixture("opt_edited_in.txt")), 0);
  TreeInput t;
  t.thickness = 40;
  t.coverageRate = 45;
  t.depth = 250;
  t.ist = 3;
  t.modelSize = {15.0, 1.0, 1.0};
  EXPECT_EQ(t.WriteOptFile(Path("opt.txt"), false), 0);
  EXPECT_EQ(Read("opt.txt"), Fixture("opt_edited_out.txt"));
  EXPECT_EQ(FileCount(), 1u);
  // Running again on the rewritten file changes nothing.
  EXPECT_EQ(t.WriteOptFile(Path("opt.txt"), false), 0);
  EXPECT_EQ(Read("opt.txt"), Fixture("opt_edited_out.txt"));
}

TEST_F(TreeInputWriters, FailedOptWriteLeavesNoTemporary) {
  // A directory where opt.txt should be: the rename fails and nothing is left behind.
  std::filesystem::create_directory(Path("opt.txt"));
  TreeInput t;
  EXPECT_NE(t.WriteOptFile(Path("opt.txt"), false), 0);
  EXPECT_EQ(FileCount(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(Path("opt.txt")));
}

}  // namespace
}  // namespace vornak
