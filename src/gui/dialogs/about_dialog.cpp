// The About box: the program's icon, its name and version, the credits.
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/app_dialogs.h"
#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"
#include "gui/icons.h"

namespace vornak {

namespace {

class AboutWindow : public ModelDialog {
 public:
  AboutWindow(AboutDialog& m, UiHost& host, QWidget* parent) : ModelDialog(m, host, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(ApplicationPixmap(48));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* version = new QLabel(Q(m.version));
    version->setObjectName("version");
    auto* credits = new QLabel(Q(m.credits));
    credits->setObjectName("credits");
    credits->setWordWrap(true);
    credits->setMinimumWidth(320);
    texts->addWidget(version);
    texts->addWidget(credits);
    row->addLayout(texts);
    layout->addLayout(row);
    AddOkCancel(layout, false);
  }
  void Store() override {}
  void Load() override {}
};

}  // namespace

std::unique_ptr<QDialog> MakeAboutDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<AboutDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<AboutWindow>(*m, host, parent);
}

}  // namespace vornak
