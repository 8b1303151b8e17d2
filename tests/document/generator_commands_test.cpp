// Generate2 and Generate3 on a document: dialogs, what replaces the network and when, out.txt, hints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/random.h"
#include "common/text_file.h"
#include "document/dorvel_doc.h"
#include "formgen/form_full_parameter_dialog.h"
#include "formgen/form_parameter_dialog.h"
#include "formgen/lattice_parameter_dialog.h"

namespace vornak {
namespace {

namespace fs = std::filesystem;

struct RecordingView : DocumentView {
  std::vector<int> hints;
  int selectionCleared = 0;
  void OnUpdate(int hint) override { hints.push_back(hint); }
  void SetResetPending() override {}
  void WriteViewRecord(ArchiveWriter&) const override {}
  void ReadViewRecord(ArchiveReader&) override {}
  void OnSelectionCleared() override { ++selectionCleared; }
};

struct GeneratorFixture : testing::Test {
  AppSettings app;
  MemoryProfile profile;
  ScriptedHost host;
  CDorvelDoc doc{app, profile, host};
  RecordingView view;
  fs::path dir;
  std::vector<std::string> titles;  // the dialogs shown, in order

  void SetUp() override {
    dir = fs::temp_directory_path() / ("vornak_generators_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    app.m_strAppDir = dir.string() + "/";
    doc.SetView(&view);
    New(0);
  }
  void TearDown() override {
    doc.SetView(nullptr);
    fs::remove_all(dir);
  }
  void New(int shape) {
    app.m_nShape = shape;
    doc.OnNewDocument();
    view.hints.clear();
  }
  // Answers every dialog with OK after letting edit change the model.
  void Answer(std::function<bool(DialogModel&)> edit = nullptr) {
    host.onDialog = [this, edit](DialogModel& m) {
      titles.push_back(m.Title());
      return edit ? edit(m) : true;
    };
  }
  // A network the user has worked on: a node, a member and a load.
  void UserNetwork() {
    CBoneTree& tree = doc.ReplaceNetwork();
    tree.m_aNodes = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    tree.m_aMembers = {{0, 1}};
    tree.m_aLoads = {{1, 0, 1, 0, 0, -5}};
    doc.SetModifiedFlag(false);
  }
  std::string OutText() {
    std::string s;
    ReadWholeFile(app.m_strAppDir + "out.txt", s);
    return s;
  }
  static void ExpectRestrainedBelowGround(const CBoneTree& tree) {
    ASSERT_EQ(tree.m_aRestraints.size(), tree.m_aNodes.size());
    ASSERT_EQ(tree.m_aNormals.size(), tree.m_aNodes.size());
    for (size_t i = 0; i < tree.m_aNodes.size(); ++i)
      EXPECT_EQ(tree.m_aRestraints[i], tree.m_aNodes[i].z < 0.01 ? 255 : 0) << i;
  }
};

TEST_F(GeneratorFixture, Generate3CancelKeepsTheUsersNetwork) {
  UserNetwork();
  const CBoneTree* before = doc.m_pBoneTree.get();
  doc.m_dModelSizeX = 35;
  host.onDialog = [](DialogModel&) { return false; };
  doc.OnGenerate3();
  EXPECT_EQ(doc.m_pBoneTree.get(), before);
  EXPECT_EQ(doc.m_pBoneTree->m_aLoads.size(), 1u);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(view.hints.empty());
  EXPECT_FALSE(fs::exists(dir / "out.txt"));
  // The model size copy happens before the dialog, as for the other generators.
  EXPECT_EQ(doc.m_pTreeInput->modelSize, (std::array<double, 3>{35, 35, 35}));
}

TEST_F(GeneratorFixture, Generate3ReplacesTheNetworkOnceConfirmed) {
  UserNetwork();
  doc.m_nPicked = 1;
  doc.m_aSelection = {0, 1};
  Answer([](DialogModel& m) {
    auto& d = dynamic_cast<LatticeParameterDialog&>(m);
    d.modelSizeText = "30";
    d.maxLengthText = "0.1";
    return true;
  });
  doc.OnGenerate3();
  EXPECT_EQ(titles, std::vector<std::string>{"Generating Form Parameter"});
  const CBoneTree& tree = *doc.m_pBoneTree;
  EXPECT_TRUE(tree.m_aLoads.empty());
  EXPECT_GT(tree.m_aNodes.size(), 200u);  // 2 N (N + 1) = 264 before the seams merge
  EXPECT_LT(tree.m_aNodes.size(), 264u);
  EXPECT_FALSE(tree.m_aTriangles.empty());
  ExpectRestrainedBelowGround(tree);
  EXPECT_EQ(doc.m_pTreeInput->maxMemberLength, 0.1);
  EXPECT_EQ(doc.m_dModelSizeX, 30);
  EXPECT_EQ(doc.m_pTreeInput->modelSize, (std::array<double, 3>{30, 20, 20}));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(view.hints, std::vector<int>{9});
  EXPECT_EQ(doc.m_nPicked, -1);
  EXPECT_TRUE(doc.m_aSelection.empty());
  std::string expected;
  doc.m_pBoneTree->WriteText(expected);
  EXPECT_EQ(OutText(), expected);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(GeneratorFixture, Generate3DrawsWithoutReseeding) {
  Answer();
  SharedRandom().Seed(4);
  doc.OnGenerate3();
  const std::string first = OutText();
  doc.OnGenerate3();
  EXPECT_NE(OutText(), first);
  SharedRandom().Seed(4);
  doc.OnGenerate3();
  EXPECT_EQ(OutText(), first);
}

TEST_F(GeneratorFixture, WithoutASurfaceNeitherGeneratorDoesAnything) {
  UserNetwork();
  doc.m_pSurface.reset();
  const CBoneTree* before = doc.m_pBoneTree.get();
  Answer();
  doc.OnGenerate2();
  doc.OnGenerate3();
  EXPECT_EQ(doc.RunGrowthGenerator(), 0);
  EXPECT_TRUE(titles.empty());
  EXPECT_EQ(doc.m_pBoneTree.get(), before);
  EXPECT_EQ(doc.m_pBoneTree->m_aNodes.size(), 2u);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(view.hints.empty());
}

TEST_F(GeneratorFixture, WithoutParametersNothingHappens) {
  UserNetwork();
  doc.m_pTreeInput.reset();
  Answer();
  EXPECT_FALSE(doc.EditFormParameters());
  doc.OnGenerate2();
  doc.OnGenerate3();
  EXPECT_TRUE(titles.empty());
  EXPECT_EQ(doc.m_pBoneTree->m_aNodes.size(), 2u);
}

TEST_F(GeneratorFixture, Generate2CancelChangesNothing) {
  UserNetwork();
  const CBoneTree* before = doc.m_pBoneTree.get();
  host.onDialog = [](DialogModel&) { return false; };
  doc.OnGenerate2();
  EXPECT_EQ(doc.m_pBoneTree.get(), before);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(view.hints.empty());
}

TEST_F(GeneratorFixture, Generate2GrowsTheSameNetworkForTheSameSeed) {
  Answer();
  doc.OnGenerate2();
  EXPECT_EQ(titles, std::vector<std::string>{"Generating Form Parameter"});
  const std::string first = OutText();
  const CBoneTree& tree = *doc.m_pBoneTree;
  ASSERT_GT(tree.m_aMembers.size(), 100u);
  ExpectRestrainedBelowGround(tree);
  EXPECT_EQ(tree.m_aNodes.size(), doc.m_aGenSurfaceNodes.size());
  EXPECT_EQ(tree.m_aMembers, doc.m_aGenMembers);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(view.hints, std::vector<int>{9});
  // Draws in between do not matter: each run seeds the generator itself.
  SharedRandom().Draw();
  doc.OnGenerate2();
  EXPECT_EQ(OutText(), first);
  // A different seed (through the full dialog) grows another network.
  Answer([](DialogModel& m) {
    if (auto* s = dynamic_cast<FormParameterDialog*>(&m)) s->OnFullParameterClicked();
    if (auto* f = dynamic_cast<FormFullParameterDialog*>(&m)) f->seedText = "201";
    return true;
  });
  doc.OnGenerate2();
  EXPECT_EQ(doc.m_pTreeInput->initran, 201);
  EXPECT_NE(OutText(), first);
}

TEST_F(GeneratorFixture, Generate2PassesTheStartPointsThroughTheDialogText) {
  doc.m_pTreeInput->startPoints = {0.123, 0.5, 0.875};
  Answer();
  doc.OnGenerate2();
  EXPECT_EQ(doc.m_pTreeInput->startPoints, (std::vector<double>{0.12, 0.5, 0.88}));
  EXPECT_EQ(doc.m_aGenPrevNodes[0].x, 0.12);
}

TEST_F(GeneratorFixture, Generate2WithOneStartPointGivesAnEmptyNetwork) {
  UserNetwork();
  Answer([](DialogModel& m) {
    if (auto* s = dynamic_cast<FormParameterDialog*>(&m)) return !s->OnCountEdited("1");
    return true;
  });
  doc.OnGenerate2();
  EXPECT_EQ(doc.m_pTreeInput->startPoints, (std::vector<double>{0.5}));
  const CBoneTree& tree = *doc.m_pBoneTree;
  EXPECT_TRUE(tree.m_aNodes.empty());
  EXPECT_TRUE(tree.m_aMembers.empty());
  EXPECT_TRUE(tree.m_aTriangles.empty());
  EXPECT_EQ(view.hints, std::vector<int>{9});
}

TEST_F(GeneratorFixture, EveryShapeRestrainsExactlyTheNodesOnTheGround) {
  Answer();
  for (int shape = 0; shape < 4; ++shape) {
    New(shape);
    doc.OnGenerate2();
    ASSERT_GT(doc.m_pBoneTree->m_aNodes.size(), 50u) << shape;
    ExpectRestrainedBelowGround(*doc.m_pBoneTree);
    int restrained = 0;
    for (int32_t r : doc.m_pBoneTree->m_aRestraints) restrained += r == 255;
    EXPECT_GT(restrained, 0) << shape;
  }
}

TEST_F(GeneratorFixture, CancellingTheFullDialogStoresNothingButTheModelSizeCopy) {
  doc.m_dModelSizeX = 12;
  const TreeInput before = *doc.m_pTreeInput;
  host.onDialog = [this](DialogModel& m) {
    titles.push_back(m.Title());
    if (auto* s = dynamic_cast<FormParameterDialog*>(&m)) {
      s->maxNodesText = "1234";
      s->OnAngleClicked(2);
      s->OnFullParameterClicked();
      return true;
    }
    return false;
  };
  EXPECT_FALSE(doc.EditFormParameters());
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Generating Form Parameter", "Generating Form Full Parameter"}));
  EXPECT_EQ(doc.m_pTreeInput->npmax, before.npmax);
  EXPECT_EQ(doc.m_pTreeInput->angle, before.angle);
  EXPECT_EQ(doc.m_pTreeInput->modelSize, (std::array<double, 3>{12, 12, 12}));
}

TEST_F(GeneratorFixture, ConfirmedDialogsStoreEveryValue) {
  Answer([](DialogModel& m) {
    if (auto* s = dynamic_cast<FormParameterDialog*>(&m)) {
      s->modelSizeText = "40";
      s->maxNodesText = "1234";
      s->OnLengthClicked(1);
      s->OnAngleClicked(2);
      s->OnModeClicked(0);
      s->OnCountEdited("4");
      s->OnFullParameterClicked();
    } else if (auto* f = dynamic_cast<FormFullParameterDialog*>(&m)) {
      f->dminlenText = "0.03";
      f->startText = "0.3 0.7";
    }
    return true;
  });
  ASSERT_TRUE(doc.EditFormParameters());
  const TreeInput& t = *doc.m_pTreeInput;
  EXPECT_EQ(doc.m_dModelSizeX, 40);
  EXPECT_EQ(t.modelSize, (std::array<double, 3>{40, 20, 20}));
  EXPECT_EQ(t.npmax, 1234);
  EXPECT_EQ(t.ddelta, 0.4);
  EXPECT_EQ(t.angle, 50);
  EXPECT_EQ(t.dangle, 0.5);
  EXPECT_EQ(t.dminlen, 0.03);
  EXPECT_EQ(t.startPoints, (std::vector<double>{0.3, 0.7}));  // the full dialog's text wins
  EXPECT_EQ(t.nfp, 2);
  EXPECT_EQ(t.lengthRandomness, 1);
  EXPECT_EQ(t.angleRandomness, 2);
  EXPECT_EQ(t.startMode, 0);
}

TEST_F(GeneratorFixture, UnwritableOutTxtIsReportedAndTheNetworkStillShown) {
  app.m_strAppDir = (dir / "missing" / "").string();
  Answer();
  doc.OnGenerate3();
  ASSERT_FALSE(doc.m_pBoneTree->m_aNodes.empty());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(view.hints, std::vector<int>{9});
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find(app.m_strAppDir + "out.txt"), std::string::npos);
  EXPECT_EQ(host.waitDepth, 0);
}

}  // namespace
}  // namespace vornak
