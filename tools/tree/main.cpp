// tree.exe: the external form generator. It works in its current directory, the application
// directory the design program starts it in; its arguments carry nothing.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tree_program.h"

int main() {
  try {
    return vornak::tree::RunTreeProgram(".", stdout, stderr);
  } catch (const std::exception& e) {
    // Out of memory on extreme parameters: no half result may stay behind.
    std::error_code ec;
    std::filesystem::remove("node.txt", ec);
    std::filesystem::remove("member.txt", ec);
    std::fprintf(stderr, "tree.exe: %s\n", e.what());
    return 1;
  }
}
