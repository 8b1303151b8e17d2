// opt.exe: sizes the members of the structure described by the exchange files in the working directory.
#include <cstdio>
#include <string>

#include "optimiser.h"

int main() {
  auto progress = [](const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  return vornak::opt::RunOptimiser(".", progress);
}
