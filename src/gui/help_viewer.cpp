// "Vornak-2w Help": a QTextBrowser on the manual, its pictures found beside the file, its links
// followed inside the window (other sites go to the desktop).
#include "gui/help_viewer.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace vornak {

namespace {

// Qt's rich text knows neither the page's figures nor its style's max-width: the figures become
// paragraphs and every picture gets a width that fits the window, so that the text flows as in a
// browser.
QString ForRichText(QString html, const QString& folder) {
  // The links of the contents line keep a gap between them (the style's margin is not known here).
  static const QRegularExpression nav("<nav\\b([^>]*)>(.*?)</nav>",
                                      QRegularExpression::DotMatchesEverythingOption);
  for (auto m = nav.match(html); m.hasMatch(); m = nav.match(html, m.capturedStart() + 1)) {
    QString links = m.captured(2);
    links.replace("</a>", "</a> &nbsp; ");
    html.replace(m.capturedStart(), m.capturedLength(), "<p" + m.captured(1) + ">" + links + "</p>");
  }
  html.replace("<figcaption>", "<br><small>").replace("</figcaption>", "</small>");
  static const QRegularExpression figure("<figure([^>]*)>(.*?)</figure>",
                                         QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression image("<img\\s+src=\"([^\"]+)\"");
  QString out;
  qsizetype last = 0;
  for (auto it = figure.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += html.mid(last, m.capturedStart() - last);
    const int widest = m.captured(1).contains("small") ? 340 : 680;
    QString body = m.captured(2);
    QString sized;
    qsizetype from = 0;
    for (auto im = image.globalMatch(body); im.hasNext();) {
      const QRegularExpressionMatch i = im.next();
      sized += body.mid(from, i.capturedEnd() - from);
      const QSize size = QImageReader(folder + "/" + i.captured(1)).size();
      if (size.width() > widest)
        sized +=
            QString(" width=\"%1\" height=\"%2\"").arg(widest).arg(size.height() * widest / size.width());
      from = i.capturedEnd();
    }
    sized += body.mid(from);
    out += "<p>" + sized + "</p>";
    last = m.capturedEnd();
  }
  out += html.mid(last);
  return out;
}

class HelpBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int type, const QUrl& name) override {
    if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
      QFile file(name.toLocalFile());
      if (file.open(QIODevice::ReadOnly))
        return ForRichText(QString::fromUtf8(file.readAll()), QFileInfo(file).absolutePath());
    }
    return QTextBrowser::loadResource(type, name);
  }
};

class HelpWindow : public QWidget {
 public:
  explicit HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("helpViewer");
    setWindowTitle("Vornak-2w Help");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    browser_ = new HelpBrowser(this);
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
