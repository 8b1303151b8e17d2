// The form parameter dialog models: filling, validation, presets, starting-point regeneration.
#include <gtest/gtest.h>

#include <cmath>

#include "common/number_format.h"
#include "common/random.h"
#include "formgen/form_full_parameter_dialog.h"
#include "formgen/form_parameter_dialog.h"
#include "formgen/lattice_parameter_dialog.h"

namespace vornak {
namespace {

// Drives the dialog models without a window: a test fills a model from a TreeInput, edits its text
// fields or calls its click and edit handlers, then looks at the texts, the reported error or the
// parameters stored back. Validate and the handlers return an empty result when all is well, which
// is why success is written as a false expectation. The full dialog never meets the TreeInput
// itself: it is filled from the short dialog and hands its values back to it, and the short
// dialog's Store then writes them. Random start points come from one shared generator, so tests
// that depend on its draws seed it first.
TEST(FormParameterDialog, ConfirmingUntouchedKeepsTheParametersWithTwoDecimalStartPoints) {
  TreeInput t;
  t.startPoints = {0.125, 0.5, 0.333};
  TreeInput before = t;
  FormParameterDialog d;
  d.Fill(t);
  EXPECT_EQ(d.modelSizeText, "20");
  EXPECT_EQ(d.maxNodesText, "5000");
  EXPECT_EQ(d.countText, "3");
  // 0.125 is exact in binary, so this is a true tie and must round up to 0.13; rounding ties to
  // even would show 0.12. Each number is followed by a space, the last one too.
  EXPECT_EQ(d.startText, "0.13 0.50 0.33 ");
  ASSERT_FALSE(d.Validate());
  d.Store(t);
  EXPECT_EQ(t.startPoints, (std::vector<double>{0.13, 0.5, 0.33}));
  EXPECT_EQ(t.nfp, 3);
  t.startPoints = before.startPoints;
  t.nfp = before.nfp;
  EXPECT_EQ(t.modelSize, before.modelSize);
  EXPECT_EQ(t.delta, before.delta);
  EXPECT_EQ(t.initran, before.initran);
  EXPECT_EQ(t.angle, before.angle);
  EXPECT_EQ(t.ymax, before.ymax);
}

TEST(FormParameterDialog, EvenIntervals) {
  // Point i of n lies at i / (n + 1), so neither 0 nor 1 is produced: four points fall on fifths.
  EXPECT_EQ(EvenStartPoints(4), "0.20 0.40 0.60 0.80 ");
  EXPECT_EQ(EvenStartPoints(5), "0.17 0.33 0.50 0.67 0.83 ");
  // Eighths are exact ties at two decimals: 0.125 and 0.625 must become 0.13 and 0.63.
  EXPECT_EQ(EvenStartPoints(7), "0.13 0.25 0.38 0.50 0.63 0.75 0.88 ");
  EXPECT_EQ(EvenStartPoints(0), "");
  EXPECT_EQ(EvenStartPoints(-1), "");
}

TEST(FormParameterDialog, RandomIntervalsSortAndPushApartWithoutReseeding) {
  SharedRandom().Seed(42);
  // A second generator with the same seed foretells the draw, so the test doesn't depend on a
  // written-out random number.
  RandomGenerator copy;
  copy.Seed(42);
  const std::string one = RandomStartPoints(1);
  EXPECT_EQ(one, FormatFixed(copy.Draw() / 32767.0, 2) + " ");
  // Twenty points: ascending after the two-decimal rounding.
  SharedRandom().Seed(7);
  const std::string text = RandomStartPoints(20);
  TreeInput t;
  ASSERT_EQ(t.ParseStartPoints(text), 20);
  // Equal neighbours are accepted, since two close points may round to the same two decimals; only
  // a step down fails.
  for (size_t i = 1; i < t.startPoints.size(); ++i) EXPECT_GE(t.startPoints[i], t.startPoints[i - 1]);
  // The generator goes on from where it was: the next call gives other points.
  EXPECT_NE(RandomStartPoints(20), text);
}

TEST(FormParameterDialog, RegenerationRunsOnUserEditsOnly) {
  TreeInput t;
  FormParameterDialog d;
  d.Fill(t);
  const std::string filled = d.startText;
  EXPECT_EQ(filled, "0.10 0.25 0.35 0.48 0.68 0.80 0.95 ");  // filling does not regenerate
  EXPECT_FALSE(d.OnCountEdited("4"));
  EXPECT_EQ(d.startText, "0.20 0.40 0.60 0.80 ");
  // An empty count does nothing; a refused one leaves the text and reports the field.
  EXPECT_FALSE(d.OnCountEdited(""));
  EXPECT_EQ(d.startText, "0.20 0.40 0.60 0.80 ");
  auto e = d.OnCountEdited("25");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->message, "Please enter an integer between 1 and 20.");
  EXPECT_EQ(e->field, FormParameterDialog::kStartCount);
  EXPECT_EQ(d.startText, "0.20 0.40 0.60 0.80 ");
  // Any refused field stops it, not only the count.
  d.modelSizeText = "0";
  // The count of 3 is itself valid, so the error must come from the model size spoiled above.
  e = d.OnCountEdited("3");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->field, FormParameterDialog::kModelSizeX);
  EXPECT_EQ(e->message, "Please enter a number between 1 and 100.");
  EXPECT_EQ(d.startText, "0.20 0.40 0.60 0.80 ");
  // A successful regeneration writes every field back from its value.
  d.modelSizeText = " 20.50 ";
  EXPECT_FALSE(d.OnModeClicked(0));
  // Three points, not four: the count typed in the refused edit stayed in the dialog and takes
  // effect now.
  EXPECT_EQ(d.startText, "0.25 0.50 0.75 ");
  EXPECT_EQ(d.modelSizeText, "20.5");
  SharedRandom().Seed(1);
  EXPECT_FALSE(d.OnModeClicked(1));
  EXPECT_EQ(d.startMode, 1);
  // Seeding again replays the same draws, so the texts agree only if the click used the shared
  // generator from its seeded state and drew nothing from it beforehand.
  SharedRandom().Seed(1);
  EXPECT_EQ(d.startText, RandomStartPoints(3));
}

TEST(FormParameterDialog, RandomnessButtonsSetTheCarriedValues) {
  struct Case {
    int choice;
    double ddelta, angle, dangle;
  } cases[] = {{0, 0.3, 40, 0.3}, {1, 0.4, 45, 0.4}, {2, 0.5, 50, 0.5}};
  for (const Case& c : cases) {
    FormParameterDialog d;
    TreeInput t;
    // These lengths differ from the preset's in all four zones, so the check below fails if a
    // click leaves one of them alone. The lengths are the same for each choice; only the
    // randomness varies.
    t.delta = {0.5, 0.5, 0.5, 0.5};
    d.Fill(t);
    d.OnLengthClicked(c.choice);
    d.OnAngleClicked(c.choice);
    EXPECT_EQ(d.zoneLengths, (std::array<double, 4>{0.08, 0.1, 0.1, 0.1}));
    EXPECT_EQ(d.ddelta, c.ddelta);
    EXPECT_EQ(d.angle, c.angle);
    EXPECT_EQ(d.dangle, c.dangle);
    EXPECT_EQ(d.lengthChoice, c.choice);
    EXPECT_EQ(d.angleChoice, c.choice);
  }
}

TEST(FormParameterDialog, ValuesTheDialogCannotShowAreBroughtIntoRange) {
  TreeInput t;
  t.modelSize = {20, 0, 500};
  // One value for each case: zone 1 is kept though small, 5 drops to the upper limit 1, and -1
  // rises to 0.01. NaN compares false with both limits, so a plain pair of comparisons would let
  // it through; it must end at 0.01.
  t.delta = {0.005, 5, -1, std::nan("")};
  t.ymax = 0;
  t.startPoints.assign(25, 0.5);
  FormParameterDialog d;
  d.Fill(t);
  EXPECT_EQ(d.modelSize[1], 1);
  EXPECT_EQ(d.modelSize[2], 100);
  EXPECT_EQ(d.zoneLengths, (std::array<double, 4>{0.005, 1.0, 0.01, 0.01}));  // zone 1 is shown: as it is
  EXPECT_EQ(d.ymax, 0.1);
  EXPECT_EQ(d.countText, "20");
  // The short dialog raises no error over the 0.005 kept for zone 1, although the full dialog
  // accepts nothing below 0.01 in that field.
  EXPECT_FALSE(d.Validate());
  t.startPoints.clear();
  d.Fill(t);
  // The count is raised to its minimum of 1 while the text stays empty, because filling creates no
  // points. Count and text can therefore disagree after Fill.
  EXPECT_EQ(d.countText, "1");
  EXPECT_EQ(d.startText, "");
}

TEST(FormParameterDialog, FieldChecksUseTheStandardMessages) {
  // Each row spoils one text and keeps the other two valid, so the expected field is unambiguous.
  // 5000.5 lies inside the node range, yet gets the integer message, not the range message.
  struct Case {
    std::string size, nodes, count, message;
    int field;
  } cases[] = {
      {"abc", "5000", "7", "Please enter a number.", FormParameterDialog::kModelSizeX},
      {"100.5", "5000", "7", "Please enter a number between 1 and 100.", FormParameterDialog::kModelSizeX},
      {"20", "999", "7", "Please enter an integer between 1000 and 6000.", FormParameterDialog::kMaxNodes},
      {"20", "5000.5", "7", "Please enter an integer.", FormParameterDialog::kMaxNodes},
      {"20", "5000", "0", "Please enter an integer between 1 and 20.", FormParameterDialog::kStartCount},
  };
  for (const Case& c : cases) {
    FormParameterDialog d;
    d.Fill(TreeInput{});
    d.modelSizeText = c.size;
    d.maxNodesText = c.nodes;
    d.countText = c.count;
    auto e = d.Validate();
    ASSERT_TRUE(e) << c.message;
    EXPECT_EQ(e->message, c.message);
    EXPECT_EQ(e->field, c.field);
  }
}

TEST(FormFullParameterDialog, FilledFromTheShortDialogAndHandedBack) {
  TreeInput t;
  FormParameterDialog s;
  s.Fill(t);
  // Clicked before the full dialog is filled and not stored in t, so the 50 below can only come
  // from the short dialog's current state.
  s.OnAngleClicked(2);
  FormFullParameterDialog f;
  f.FillFrom(s);
  EXPECT_EQ(f.angleText, "50");
  EXPECT_EQ(f.seedText, "200");
  EXPECT_EQ(f.zoneLengthText, "0.08");
  EXPECT_EQ(f.startText, s.startText);
  // The highest seed accepted; 64001 is refused in the range test.
  f.seedText = "64000";
  f.startText = "abc 1.5 -2";  // not checked: read as numbers, 0 when none
  f.zoneLengthText = "0.05";
  ASSERT_FALSE(f.Validate());
  // The order matters: ApplyTo moves the edits into the short dialog, and Store writes from there.
  // Storing first would write the short dialog's old values.
  f.ApplyTo(s);
  s.Store(t);
  EXPECT_EQ(t.initran, 64000);
  EXPECT_EQ(t.startPoints, (std::vector<double>{0.0, 1.5, -2.0}));
  EXPECT_EQ(t.delta[0], 0.05);
  EXPECT_EQ(t.angle, 50);
}

TEST(FormFullParameterDialog, RangesOfEveryField) {
  struct Case {
    // A pointer to member lets a row name the text it spoils, so one loop serves all the fields.
    std::string FormFullParameterDialog::*field;
    std::string text, message;
    int index;
  } cases[] = {
      {&FormFullParameterDialog::seedText, "64001", "Please enter an integer between 0 and 64000.",
       FormFullParameterDialog::kSeed},
      {&FormFullParameterDialog::zoneLengthText, "0.009", "Please enter a number between 0.01 and 1.",
       FormFullParameterDialog::kZoneLength1},
      {&FormFullParameterDialog::ddeltaText, "1.1", "Please enter a number between 0 and 1.",
       FormFullParameterDialog::kLengthRandomness},
      {&FormFullParameterDialog::dminlenText, "-0.1", "Please enter a number between 0 and 1.",
       FormFullParameterDialog::kMinLengthRatio},
      {&FormFullParameterDialog::angleText, "0.5", "Please enter a number between 1 and 180.",
       FormFullParameterDialog::kAngle},
      {&FormFullParameterDialog::dangleText, "2", "Please enter a number between 0 and 1.",
       FormFullParameterDialog::kAngleRandomness},
      {&FormFullParameterDialog::dminangText, "x", "Please enter a number.",
       FormFullParameterDialog::kMinAngleRatio},
  };
  for (const Case& c : cases) {
    // Both dialogs are built afresh for each row, so a bad text from one row can't cause the error
    // seen in the next.
    FormParameterDialog s;
    s.Fill(TreeInput{});
    FormFullParameterDialog f;
    f.FillFrom(s);
    // Reads as f.*(c.field), since the dot binds tighter than the pointer-to-member operator.
    f.*c.field = c.text;
    auto e = f.Validate();
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(e->message, c.message);
    EXPECT_EQ(e->field, c.index);
  }
}

TEST(LatticeParameterDialog, RangesAndStoring) {
  TreeInput t;
  t.modelSize = {35, 0, 20};
  LatticeParameterDialog d;
  d.Fill(t);
  EXPECT_EQ(d.Title(), "Generating Form Parameter");
  EXPECT_EQ(d.maxLengthText, "0.15");
  EXPECT_EQ(d.minLengthText, "0.01");
  EXPECT_EQ(d.distributionText, "0.8");
  EXPECT_EQ(d.modelSize[1], 1);
  d.minLengthText = "0.001";  // below the label's 0.01, inside the field's range
  // Both texts sit on a limit, 0.001 the lowest minimum length and 1 the highest maximum length,
  // so the ranges include their ends.
  d.maxLengthText = "1";
  ASSERT_FALSE(d.Validate());
  d.Store(t);
  EXPECT_EQ(t.minMemberLength, 0.001);
  EXPECT_EQ(t.maxMemberLength, 1.0);
  // The second size was 0 and comes back as 1: storing also writes the value that Fill brought
  // into range, though nobody edited it.
  EXPECT_EQ(t.modelSize, (std::array<double, 3>{35, 1, 20}));
  struct Case {
    std::string LatticeParameterDialog::*field;
    std::string text, message;
  } cases[] = {
      {&LatticeParameterDialog::minLengthText, "0.0009", "Please enter a number between 0.001 and 0.5."},
      {&LatticeParameterDialog::maxLengthText, "0.009", "Please enter a number between 0.01 and 1."},
      {&LatticeParameterDialog::distributionText, "5.01", "Please enter a number between 0.01 and 5."},
      {&LatticeParameterDialog::modelSizeText, "0.5", "Please enter a number between 1 and 100."},
  };
  for (const Case& c : cases) {
    LatticeParameterDialog e;
    e.Fill(TreeInput{});
    e.*c.field = c.text;
    auto error = e.Validate();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, c.message);
  }
}

}  // namespace
}  // namespace vornak
