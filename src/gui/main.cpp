// vornak: the desktop program.
#include <QApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>
#include <string>

#include "gui/gui_app.h"
#include "gui/icons.h"
#include "gui/main_window.h"

namespace {

const char* kUsage =
    "usage: vornak [FILE.dvl]\n"
    "\n"
    "The Vornak-2w desktop program: opens FILE.dvl, or asks for the shape of a new design.\n"
    "\n"
    "options:\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "  --         ends the options: what follows is a file name even if it starts with '-'\n"
    "\n"
    "opt.exe, tree.exe and the manual are looked for in this program's folder, or in $VORNAK_APPDIR\n"
    "when set; the exchange files go there when you may write there, else to\n"
    "$XDG_STATE_HOME/Vornak-2w (default ~/.local/state/Vornak-2w). vornak-cli runs the same commands\n"
    "without windows.\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before Qt starts, so they need no display.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--version") {
      std::puts("vornak (Vornak-2w) 1.0");
      return 0;
    }
  }
  // A child still running when we are ended (logout, kill, a crash) ends with us.
  vornak::EndChildrenWithThisProgram();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vornak-2w");
  QApplication::setOrganizationName("Local AppWizard-Generated Applications");
  QApplication::setWindowIcon(vornak::ApplicationIcon());
  const std::string appDir =
      vornak::ResolveAppDir(QDir(QApplication::applicationDirPath()).absolutePath().toStdString());
  std::vector<std::string> files;
  const QStringList args = QApplication::arguments();
  bool options = true;
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (options && args[i] == "--") {
      options = false;
      continue;
    }
    if (!options || !args[i].startsWith('-')) files.push_back(args[i].toStdString());
  }
  vornak::GuiApp gui(appDir);
  // Cancel at the first shape ends the program normally; a file that cannot be opened is a failure.
  if (!gui.Start(files)) return files.empty() ? 0 : 1;
  return QApplication::exec();
}
