// "Area Load": q in kN/m2 and whether it acts on the surface or on its plan projection.
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/area_load.h"
#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"

namespace vornak {

namespace {

class AreaLoadWindow : public ModelDialog {
 public:
  AreaLoadWindow(AreaLoadDialog& m, UiHost& host, QWidget* parent) : ModelDialog(m, host, parent), m_(m) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    q_ = Field("q", 0);
    auto* label = new QLabel("&q:");
    label->setBuddy(q_);
    grid->addWidget(label, 0, 0);
    grid->addWidget(q_, 0, 1);
    grid->addWidget(new QLabel("kN/m2"), 0, 2);
    layout->addLayout(grid);
    layout->addWidget(new QLabel("(positive value is direction of gravity.)"));
    surface_ = new QRadioButton("on the &surface area (dead load)");
    surface_->setObjectName("surface");
    plan_ = new QRadioButton("on the &plan projection (snow)");
    plan_->setObjectName("plan");
    auto* group = new QButtonGroup(this);
    group->addButton(surface_);
    group->addButton(plan_);
    layout->addWidget(surface_);
    layout->addWidget(plan_);
    layout->addWidget(
        new QLabel("Each node takes a third of the area of every network triangle it is a corner of."));
    AddOkCancel(layout);
    Load();
  }
  void Store() override {
    m_.q = S(q_->text());
    m_.plan = plan_->isChecked();
  }
  void Load() override {
    q_->setText(Q(m_.q));
    (m_.plan ? plan_ : surface_)->setChecked(true);
  }

 private:
  AreaLoadDialog& m_;
  QLineEdit* q_;
  QRadioButton* surface_;
  QRadioButton* plan_;
};

}  // namespace

std::unique_ptr<QDialog> MakeAreaLoadDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<AreaLoadDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<AreaLoadWindow>(*m, host, parent);
}

}  // namespace vornak
