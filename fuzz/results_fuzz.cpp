// The run's result files and the results file beside a design: any bytes, read against a small network.
#include <string>

#include "document/run_results.h"
#include "optimise/bone_tree.h"

using namespace vornak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int which = data[0] % 7;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CBoneTree tree;
  tree.m_aNodes = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}};
  tree.m_aMembers = {{0, 1}, {1, 2}, {2, 0}};
  if (which == 6) {
    RunResults r;
    std::string why;
    if (ResultsFromJson(text, r, why) && ResultsFitNetwork(r, tree)) {
      r.MembersByRatio();
      double d = 0;
      r.LargestDisplacement(d);
      ResultsToJson(r);
    }
    return 0;
  }
  RunResultFiles f;
  switch (which) {
    case 0:
      f.optmem = &text;
      break;
    case 1:
      f.violate = &text;
      break;
    case 2:
      f.force = &text;
      break;
    case 3:
      f.disp = &text;
      break;
    case 4:
      f.check = &text;
      break;
    default:
      f.buckle = &text;
      break;
  }
  RunResults r = ParseRunResults(tree, 20.0, f);
  r.MembersByRatio();
  ResultsToJson(r);
  return 0;
}
