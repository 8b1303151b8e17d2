// "3D Load": the three components of a load in kN.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "document/edit_dialogs.h"
#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"

namespace vornak {

namespace {

class Load3DWindow : public ModelDialog {
 public:
  Load3DWindow(Load3DDialog& m, UiHost& host, QWidget* parent) : ModelDialog(m, host, parent), m_(m) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* labels[3] = {"px:", "py:", "pz:"};
    const char* names[3] = {"px", "py", "pz"};
    for (int i = 0; i < 3; ++i) {
      edits_[i] = Field(names[i], i);
      grid->addWidget(new QLabel(labels[i]), i, 0);
      grid->addWidget(edits_[i], i, 1);
      grid->addWidget(new QLabel("kN"), i, 2);
    }
    layout->addLayout(grid);
    AddOkCancel(layout);
    Load();
  }
  void Store() override {
    m_.px = S(edits_[0]->text());
    m_.py = S(edits_[1]->text());
    m_.pz = S(edits_[2]->text());
  }
  void Load() override {
    edits_[0]->setText(Q(m_.px));
    edits_[1]->setText(Q(m_.py));
    edits_[2]->setText(Q(m_.pz));
  }

 private:
  Load3DDialog& m_;
  QLineEdit* edits_[3];
};

}  // namespace

std::unique_ptr<QDialog> MakeLoad3DDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<Load3DDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<Load3DWindow>(*m, host, parent);
}

}  // namespace vornak
