// The progress window of a child run; closing it counts as Cancel.
#include "gui/dialogs/progress_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vornak {

ProgressWindow::ProgressWindow(const std::string& program, QWidget* parent) : QDialog(parent) {
  setObjectName("progressWindow");
  setWindowTitle(QString::fromStdString(program));
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  heading_ = new QLabel(QString("Running %1 ...").arg(QString::fromStdString(program)));
  heading_->setObjectName("heading");
  heading_->setTextFormat(Qt::PlainText);
  layout->addWidget(heading_);
  line_ = new QLabel(" ");
  line_->setObjectName("lastLine");
  line_->setMinimumWidth(360);
  line_->setTextFormat(Qt::PlainText);
  layout->addWidget(line_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Cancel)->setCursor(Qt::ArrowCursor);
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { cancelled_ = true; });
  layout->addWidget(buttons);
}

void ProgressWindow::Begin() {
  show();
  QApplication::processEvents();
}

void ProgressWindow::End() { hide(); }

void ProgressWindow::SetLine(const std::string& line) { line_->setText(QString::fromStdString(line)); }

void ProgressWindow::SetHeading(const std::string& heading) {
  heading_->setText(QString::fromStdString(heading));
}

}  // namespace vornak
