// vornak-cli entry point.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--version") {
    std::puts("vornak-cli 1.0");
    return 0;
  }
  std::fputs("usage: vornak-cli COMMAND ...\n", stderr);
  return 2;
}
