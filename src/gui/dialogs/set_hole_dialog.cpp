// "Set Hole": one avoid circle, centre and radius.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "document/edit_dialogs.h"
#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"

namespace vornak {

namespace {

class SetHoleWindow : public ModelDialog {
 public:
  SetHoleWindow(SetHoleDialog& m, UiHost& host, QWidget* parent) : ModelDialog(m, host, parent), m_(m) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* labels[3] = {"x:", "y:", "radius:"};
    const char* names[3] = {"x", "y", "radius"};
    for (int i = 0; i < 3; ++i) {
      edits_[i] = Field(names[i], i);
      grid->addWidget(new QLabel(labels[i]), i, 0);
      grid->addWidget(edits_[i], i, 1);
    }
    layout->addLayout(grid);
    AddOkCancel(layout);
    Load();
  }
  void Store() override {
    m_.x = S(edits_[0]->text());
    m_.y = S(edits_[1]->text());
    m_.radius = S(edits_[2]->text());
  }
  void Load() override {
    edits_[0]->setText(Q(m_.x));
    edits_[1]->setText(Q(m_.y));
    edits_[2]->setText(Q(m_.radius));
  }

 private:
  SetHoleDialog& m_;
  QLineEdit* edits_[3];
};

}  // namespace

std::unique_ptr<QDialog> MakeSetHoleDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<SetHoleDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<SetHoleWindow>(*m, host, parent);
}

}  // namespace vornak
