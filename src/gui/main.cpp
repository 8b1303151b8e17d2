// vornak: the desktop program.
#include <QApplication>
#include <QDir>
#include <QStringList>

#include "gui/gui_app.h"
#include "gui/icons.h"
#include "gui/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vornak-2w");
  QApplication::setOrganizationName("Local AppWizard-Generated Applications");
  QApplication::setWindowIcon(vornak::ApplicationIcon());
  const std::string appDir =
      vornak::ResolveAppDir(QDir(QApplication::applicationDirPath()).absolutePath().toStdString());
  std::vector<std::string> files;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i)
    if (!args[i].startsWith('-')) files.push_back(args[i].toStdString());
  vornak::GuiApp gui(appDir);
  // Cancel at the first shape ends the program normally; a file that cannot be opened is a failure.
  if (!gui.Start(files)) return files.empty() ? 0 : 1;
  return QApplication::exec();
}
