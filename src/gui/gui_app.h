// GuiApp (CDorvelApp's start-up on the desktop): the profile, the Qt host, the Session and the main
// window, started the way the program starts. main() and the GUI tests both run it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "gui/qt_ui_host.h"
#include "platform/qt/qt_profile.h"

namespace vornak {

class MainWindow;

class GuiApp {
 public:
  // iniPath empty: the user's own profile.
  GuiApp(const std::string& appDir, const std::string& iniPath = std::string());
  ~GuiApp();

  // Opens the first file named, or asks for the initial shape; then shows the main window. False when
  // the program should end: the shape was cancelled or the file could not be opened.
  bool Start(const std::vector<std::string>& files);

  QtProfile& Profile() { return *profile_; }
  QtUiHost& Host() { return host_; }
  Session& GetSession() { return *session_; }
  MainWindow* Window() { return window_.get(); }

 private:
  std::unique_ptr<QtProfile> profile_;
  QtUiHost host_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace vornak
