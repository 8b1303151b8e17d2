// The tests' program runner: words reach the program as given, without a shell reading them, in the
// folder and with the variables asked for; a program that cannot start is told apart from its code.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/cli_run.h"

namespace vornak {
namespace {

using test_support::RunArgs;

TEST(ProgramRun, WordsArriveAsGivenWithTheFolderAndVariablesAsked) {
  const test_support::Run words = RunArgs({"printf", "%s|", "it's", "a  b", "$HOME", "*", "", "x;y"});
  EXPECT_EQ(words.code, 0) << words.err;
  EXPECT_EQ(words.out, "it's|a  b|$HOME|*||x;y|");

  const std::string folder = std::filesystem::canonical(std::filesystem::temp_directory_path()).string();
  const test_support::Run where =
      RunArgs({"/bin/sh", "-c", "pwd; echo \"$VORNAK_RUN_PROBE\"; echo \"$PATH\" >&2; exit 3"},
              {folder, {"VORNAK_RUN_PROBE=a b", "PATH=/bin"}});
  EXPECT_EQ(where.code, 3);
  EXPECT_EQ(where.out, folder + "\na b\n");
  EXPECT_EQ(where.err, "/bin\n");
}

TEST(ProgramRun, AProgramThatCannotStartGivesCode127AndSaysWhy) {
  for (const std::string& missing :
       {std::string("vornak-no-such-program"), std::string("/nonexistent/prog")}) {
    const test_support::Run r = RunArgs({missing});
    EXPECT_EQ(r.code, 127) << missing;
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  }
  const test_support::Run noFolder = RunArgs({"/bin/true"}, {"/nonexistent/folder", {}});
  EXPECT_EQ(noFolder.code, 127);
  EXPECT_FALSE(noFolder.err.empty());
}

}  // namespace
}  // namespace vornak
