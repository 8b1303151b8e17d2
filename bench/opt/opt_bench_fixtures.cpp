// Writes the benchmark structures as exchange files, and CalculiX decks of the frame a folder describes.
//   opt_bench_fixtures grid|vault FOLDER   the four input files of opt.exe
//   opt_bench_fixtures shell N FOLDER [NMAX]  the same for a triangulated vault shell of N x N nodes,
//                                          one analysis or NMAX sizing steps
//   opt_bench_fixtures inp FOLDER          FOLDER/frame.inp: B31, one element per member, with the widths of
//                                          FOLDER/optmem.txt (width 1 without it) and the thickness of
//                                          para.txt
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_models.h"
#include "ccx_model.h"
#include "common/text_file.h"
#include "common/tokens.h"
#include "optimiser.h"

using namespace vornak;
using namespace vornak::opt;

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "shell") {
    const int n = std::atoi(argv[2]);
    const int nmax = argc == 5 ? std::atoi(argv[4]) : 0;
    if (n < 3 || n > 2000 || nmax < 0) {
      std::fputs("shell: N from 3 to 2000, NMAX not negative\n", stderr);
      return 2;
    }
    fixtures::Model m = bench::Shell(n);
    m.nmax = nmax;
    fixtures::WriteModel(m, argv[3]);
    return 0;
  }
  if (argc != 3) {
    std::fputs("usage: opt_bench_fixtures grid|vault|inp FOLDER, or shell N FOLDER [NMAX]\n", stderr);
    return 2;
  }
  const std::string mode = argv[1], folder = argv[2];
  if (mode == "grid" || mode == "vault") {
    fixtures::WriteModel(mode == "grid" ? bench::Grid5041() : bench::DefaultVault(), folder);
    return 0;
  }
  OptProblem problem;
  Findings findings;
  if (mode != "inp" || !ReadProblem(folder, problem, findings)) {
    std::fputs("cannot read the exchange files\n", stderr);
    return 1;
  }
  SizingSetup setup = MakeSetup(problem, findings);
  std::vector<double> widths(setup.geometry.members.size(), setup.widths[0]);
  std::string text;
  std::vector<std::string> tokens;
  if (ReadWholeFile(folder + "/optmem.txt", text)) {
    SplitTokens(text, " \t\r\n", tokens);
    for (size_t j = 0; j < widths.size() && 4 * j + 3 < tokens.size(); ++j)
      widths[j] = TokenNumber(tokens[4 * j + 3]);
  }
  if (ReadWholeFile(folder + "/para.txt", text)) {
    SplitTokens(text, " \t\r\n", tokens);
    if (tokens.size() > 1) setup.thickness = TokenNumber(tokens[1]);
  }
  ccx::Frame frame = ccx::FromSetup(setup, widths);
  return WriteTextFile(folder + "/frame.inp", ccx::InputDeck(frame, ccx::Element::kB31, 1, false));
}
