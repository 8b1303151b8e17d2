// vornak-cli: the design system from a shell or a script.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace {

const char* kUsage =
    "usage: vornak-cli COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  new vault|dome|torus|twisted [--degrees U V] (--print | -o FILE.dvl)\n"
    "                      build a new design (patch degrees 3..10, default 3 x 3)\n"
    "  new stl MODEL.stl (--print | -o FILE.dvl)\n"
    "                      a new design whose member network is the model's triangles\n"
    "  info FILE.dvl [--json]   summarise a design\n"
    "  resave IN.dvl OUT.dvl    read a design and write it again\n"
    "  settings FILE.dvl [--patch-number N] [--edge-constraint on|off] [--keep-connections on|off]\n"
    "           [--model-size M] [--auto-optimize on|off] [--member-scale 25|50|100|N] [-o OUT.dvl]\n"
    "                      change the Document Setting values\n"
    "  load FILE.dvl --nodes I,J,... (--vertical PZ | --vector PX,PY,PZ) [-o OUT.dvl]\n"
    "                      add loads (kN) on nodes (0-based, as info lists them); --vertical: positive down\n"
    "  hole FILE.dvl (--add X Y R | --list | --remove N) [-o OUT.dvl]\n"
    "                      edit the avoid holes (N as --list numbers them)\n"
    "  optimize FILE.dvl [--auto | --manual --thickness T --widths W1,W2,W3 --flange single|double\n"
    "           --depth D] [--coverage C] [--multiup K] [-o OUT.dvl]\n"
    "                      size the members with opt.exe (millimetres, percent)\n"
    "  report FILE.dvl     print the result report (Confirm result)\n"
    "  results FILE.dvl [--json] [--top N]\n"
    "                      the design's results of its last Optimize, highest ratio first\n"
    "  export-dxf FILE.dvl OUT.dxf   write the sized members as DXF 3DFACEs\n"
    "  render FILE.dvl OUT.png [--view default|plan|xz|yz] [--shade] [--size WxH]\n"
    "         [--results utilisation|deformed|axial|buckling]\n"
    "                      paint the design as the view does (default 800x600) and write a PNG\n"
    "  generate tree FILE.dvl [-o OUT.dvl]\n"
    "                      the external form generator (Generate) with the form parameters as they are\n"
    "  generate lattice FILE.dvl [--max-length A] [--min-length B] [--distribution C]\n"
    "                  [--model-size M] [-o OUT.dvl]\n"
    "                      a jittered lattice network on the surface (Generate3)\n"
    "  generate growth FILE.dvl [--seed N] [--start \"x x ...\" | --count N [--even | --random]]\n"
    "                  [--length low|middle|high] [--angle low|middle|high] [--model-size M]\n"
    "                  [--max-nodes N] [-o OUT.dvl]\n"
    "                      a branching network grown from both edges (Generate2)\n"
    "                      both answer the generator's dialogs from the options, write out.txt\n"
    "                      into the application directory and save the design (or to OUT.dvl)\n"
    "  formfind FILE.dvl --density Q [--edge-density QE] [--rise R] [--load P] [--area Q2 [--plan]]\n"
    "           [--free] [--stand] [--surface] [--self-weight] [--no-design-loads] [-o OUT.dvl]\n"
    "                      force-density form finding of the member network (Q, QE kN/m; R m scales\n"
    "                      both to that rise; P kN down on every free node; Q2 kN/m2 by tributary\n"
    "                      area); saves the design\n"
    "\n"
    "options:\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "The application directory (where opt.exe, tree.exe and the exchange files live) is the folder of\n"
    "this program, or $VORNAK_APPDIR when set.\n";

std::string ProgramFolder(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::filesystem::path p = n > 0 ? std::filesystem::path(std::string(buf, static_cast<size_t>(n)))
                                  : std::filesystem::absolute(argv0);
  return p.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vornak::cli;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::puts("vornak-cli (Vornak-2w) 1.0");
    return 0;
  }
  using Handler = int (*)(Context&, Args&);
  static const std::map<std::string, Handler> commands = {
      {"new", CmdNew},           {"info", CmdInfo},
      {"resave", CmdResave},     {"settings", CmdSettings},
      {"load", CmdLoad},         {"hole", CmdHole},
      {"render", CmdRender},     {"optimize", CmdOptimize},
      {"report", CmdReport},     {"export-dxf", CmdExportDxf},
      {"generate", CmdGenerate}, {"results", CmdResults},
      {"formfind", CmdFormFind},
  };
  auto it = commands.find(args[0]);
  if (it == commands.end()) {
    std::fprintf(stderr, "vornak-cli: unknown command '%s'\n\n%s", args[0].c_str(), kUsage);
    return 2;
  }
  Context ctx;
  ctx.appDir = vornak::ResolveAppDir(ProgramFolder(argv[0]));
  Args rest(std::vector<std::string>(args.begin() + 1, args.end()));
  try {
    return it->second(ctx, rest);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "vornak-cli %s: %s\n\n%s", args[0].c_str(), e.message.c_str(), kUsage);
    return 2;
  }
}
