// Saving a design and exporting a DXF onto links, refused files and a full disk, through the commands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/session.h"
#include "common/text_file.h"
#include "optimise/optimiser_dialogs.h"
#include "resources/command_ids.h"
#include "tests/support/test_files.h"

namespace vornak {
namespace {

namespace fs = std::filesystem;

struct DesignSaves : testing::Test {
  MemoryProfile profile;
  ScriptedHost host;
  fs::path dir;
  std::unique_ptr<Session> s;
  std::string chosen;

  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("vornak_designsave_" + std::to_string(::getpid()) + "_" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
    s = std::make_unique<Session>(profile, host, dir.string());
    host.onDialog = [](DialogModel& m) { return !m.Validate().has_value(); };
    host.onFile = [this](const FileChoice&, std::string& path) {
      path = chosen;
      return true;
    };
  }
  void TearDown() override {
    SetFileFaultHookForTesting(nullptr);
    SetEffectiveUserForTesting(-1);
    s.reset();
    fs::remove_all(dir);
  }
  std::string P(const std::string& name) const { return (dir / name).string(); }
  // A sized design: two members, optimised by the stand-in opt.exe, so it has faces to export.
  void SizedDesign() {
    s->NewDocument(0);
    CBoneTree& n = s->Doc().ReplaceNetwork();
    FillTwoMemberArch(n);
    fs::copy_file(fs::path(VORNAK_TEST_BIN_DIR) / "fake_child", dir / "opt.exe");
    WriteTextFile(P("fake_mode.txt"), "opt");
    s->Execute(ID_OPTIMIZE);
    ASSERT_FALSE(s->Doc().m_pBoneTree->m_aFaces.empty());
    host.messages.clear();
  }
};

TEST_F(DesignSaves, ALinkIsSavedThroughAndARefusedFileIsNamed) {
  s->NewDocument(0);
  fs::create_symlink("real/design.dvl", dir / "design.dvl");
  ASSERT_EQ(s->Save(P("design.dvl")), nullptr);
  EXPECT_TRUE(fs::is_symlink(dir / "design.dvl"));
  const std::string saved = FileBytes(P("real/design.dvl"));
  EXPECT_FALSE(saved.empty());
  Session reopened(profile, host, dir.string());
  EXPECT_EQ(reopened.Open(P("design.dvl")), nullptr);

  // A file of another user that this user may not write: refused with its name, nothing changes.
  ASSERT_EQ(::chown(P("real/design.dvl").c_str(), 12345, 12345), 0);
  SetEffectiveUserForTesting(65534);
  s->Doc().SetModifiedFlag();
  EXPECT_STREQ(s->Save(P("design.dvl")), "Failed to save document.");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "Failed to save document.\n" + P("design.dvl") +
                                  ": you have no permission to write this file; nothing was written");
  EXPECT_TRUE(s->Doc().IsModified());
  EXPECT_EQ(FileBytes(P("real/design.dvl")), saved);
}

bool FullDisk(const char* stage) { return std::string(stage) == "write"; }

TEST_F(DesignSaves, ExportToDxfOnAFullDiskKeepsThePreviousDxf) {
  SizedDesign();
  fs::create_symlink("real/members.dxf", dir / "members.dxf");
  chosen = P("members.dxf");
  s->Execute(ID_EXPORT_DXF);
  ASSERT_TRUE(host.messages.empty()) << host.messages[0];
  EXPECT_TRUE(fs::is_symlink(dir / "members.dxf"));
  ::chmod(P("real/members.dxf").c_str(), 0600);
  const std::string previous = FileBytes(P("real/members.dxf"));
  ASSERT_NE(previous.find("3DFACE"), std::string::npos);

  // Another sizing changes the faces; the disk is full when they are exported.
  s->Doc().m_pBoneTree->m_aNodes[1].z = 0.4;
  s->Doc().m_pBoneTree->BuildMemberFaces(100.0);
  SetFileFaultHookForTesting(FullDisk);
  s->Execute(ID_EXPORT_DXF);
  SetFileFaultHookForTesting(nullptr);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            "Cannot write the file " + chosen + ".\n" + chosen + ": No space left on device");
  EXPECT_EQ(FileBytes(P("real/members.dxf")), previous);
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir / "real")) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
  // With room again, the export replaces it and keeps its mode.
  s->Execute(ID_EXPORT_DXF);
  EXPECT_NE(FileBytes(P("real/members.dxf")), previous);
  struct stat st {};
  ASSERT_EQ(::stat(P("real/members.dxf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace vornak
