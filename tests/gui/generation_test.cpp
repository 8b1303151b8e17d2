// The generators through the window: Generate2's form dialogs with the starting-point regeneration
// and the full parameters, Generate3's lattice dialog with a refused length.
#include "gui_fixture.h"
#include "resources/command_ids.h"

namespace vornak::testing_gui {
namespace {

TEST_F(GuiFixture, Generate2TypedCountRegeneratesEvenPointsAndGrowsTheNetwork) {
  ASSERT_TRUE(Start());
  QString points;
  onDialog = [&points](QDialog& d) {
    d.show();
    auto* count = Child<QLineEdit>(d, "startCount");
    count->selectAll();
    QTest::keyClicks(count, "5");
    points = Child<QLineEdit>(d, "startPoints")->text();
    Click(d, "ok");
    return d.result();
  };
  Trigger(ID_GENERATE2);
  EXPECT_EQ(points, "0.17 0.33 0.50 0.67 0.83 ");
  ASSERT_TRUE(Doc().m_pBoneTree);
  EXPECT_GT(Doc().m_pBoneTree->m_aMembers.size(), 10u);
  EXPECT_EQ(Doc().m_pTreeInput->startPoints.size(), 5u);
  EXPECT_EQ(ViewState().showBone, 1);
  EXPECT_TRUE(Doc().IsModified());
}

TEST_F(GuiFixture, Generate2RefusesACountOverTwentyWhileTypingAndKeepsThePoints) {
  ASSERT_TRUE(Start());
  QString before, after;
  bool focused = false;
  onDialog = [&](QDialog& d) {
    d.show();
    before = Child<QLineEdit>(d, "startPoints")->text();
    auto* count = Child<QLineEdit>(d, "startCount");
    count->selectAll();
    QTest::keyClicks(count, "25");  // "2" regenerates, "25" is refused
    after = Child<QLineEdit>(d, "startPoints")->text();
    focused = d.focusWidget() == count;
    Click(d, "cancel");
    return d.result();
  };
  Trigger(ID_GENERATE2);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Please enter an integer between 1 and 20.");
  EXPECT_EQ(after, "0.33 0.67 ");
  EXPECT_NE(before, after);
  EXPECT_TRUE(focused);
  EXPECT_EQ(Doc().m_pBoneTree ? Doc().m_pBoneTree->m_aMembers.size() : 0u, 0u);
}

TEST_F(GuiFixture, Generate2FullParametersReplaceTheShortDialogsValues) {
  ASSERT_TRUE(Start());
  std::vector<std::string> seen;
  onDialog = [&seen](QDialog& d) {
    seen.push_back(d.objectName().toStdString());
    if (d.objectName() == "formParameterDialog") {
      Click(d, "length2");  // High
      Click(d, "fullParameter");
    } else {
      EXPECT_EQ(Child<QLineEdit>(d, "lengthRandomness")->text(), "0.5");
      Type(d, "seed", "77");
      Type(d, "startPoints", "0.3 0.7");
      Click(d, "ok");
    }
    return d.result();
  };
  Trigger(ID_GENERATE2);
  EXPECT_EQ(seen, (std::vector<std::string>{"formParameterDialog", "formFullParameterDialog"}));
  EXPECT_EQ(Doc().m_pTreeInput->initran, 77);
  EXPECT_EQ(Doc().m_pTreeInput->ddelta, 0.5);
  EXPECT_EQ(Doc().m_pTreeInput->startPoints.size(), 2u);
  EXPECT_EQ(Doc().m_pTreeInput->lengthRandomness, 2);
}

TEST_F(GuiFixture, Generate3RefusesALongMemberLengthThenBuildsTheLattice) {
  ASSERT_TRUE(Start());
  int attempts = 0;
  onDialog = [&attempts, this](QDialog& d) {
    EXPECT_EQ(d.objectName(), "latticeParameterDialog");
    d.show();
    Type(d, "maxLength", "2");
    Click(d, "ok");
    ++attempts;
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.focusWidget(), Child<QLineEdit>(d, "maxLength"));
    EXPECT_EQ(messages.back(), "Please enter a number between 0.01 and 1.");
    Type(d, "maxLength", "0.2");
    Click(d, "ok");
    return d.result();
  };
  Trigger(ID_GENERATE3);
  EXPECT_EQ(attempts, 1);
  ASSERT_TRUE(Doc().m_pBoneTree);
  EXPECT_GT(Doc().m_pBoneTree->m_aMembers.size(), 10u);
  EXPECT_EQ(Doc().m_pTreeInput->maxMemberLength, 0.2);
}

}  // namespace
}  // namespace vornak::testing_gui
