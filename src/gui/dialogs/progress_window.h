// The window shown while a child program runs: its last line of output and Cancel, which ends it.
#pragma once

#include <QDialog>
#include <string>

class QLabel;

namespace vornak {

class ProgressWindow : public QDialog {
 public:
  ProgressWindow(const std::string& program, QWidget* parent);
  // Shows the window modal to the application; the caller keeps the events flowing.
  void Begin();
  void End();
  void SetLine(const std::string& line);
  // The text above the line ("Running opt.exe ..." unless set).
  void SetHeading(const std::string& heading);
  bool Cancelled() const { return cancelled_; }

 protected:
  void reject() override { cancelled_ = true; }

 private:
  QLabel* heading_ = nullptr;
  QLabel* line_ = nullptr;
  bool cancelled_ = false;
};

}  // namespace vornak
