// "Vornak-2w Help": a QTextBrowser on the manual, its pictures found beside the file, its links
// followed inside the window (other sites go to the desktop).
#include "gui/help_viewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace vornak {

namespace {

class HelpWindow : public QWidget {
 public:
  explicit HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("helpViewer");
    setWindowTitle("Vornak-2w Help");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("helpBrowser");
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);
    bar->addAction("Back", browser_, &QTextBrowser::backward)->setObjectName("helpBack");
    bar->addAction("Forward", browser_, &QTextBrowser::forward)->setObjectName("helpForward");
    bar->addAction("Contents", browser_, &QTextBrowser::home)->setObjectName("helpHome");
    layout->addWidget(bar);
    layout->addWidget(browser_);
    resize(820, 680);
  }
  void Open(const QString& file) {
    const QFileInfo info(file);
    // Pictures and other pages are named relative to the manual's folder.
    browser_->setSearchPaths({info.absolutePath()});
    browser_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  }

 private:
  QTextBrowser* browser_;
};

QPointer<HelpWindow> g_window;

}  // namespace

bool ShowHelpViewer(const std::string& path, QWidget* parent) {
  const QString file = QString::fromStdString(path);
  if (!QFileInfo(file).isReadable()) return false;
  if (!g_window) g_window = new HelpWindow(parent);
  g_window->Open(file);
  g_window->show();
  g_window->raise();
  g_window->activateWindow();
  return true;
}

}  // namespace vornak
