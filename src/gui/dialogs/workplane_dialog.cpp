// "Workplane settings": the grid's plane and its centre in metres.
#include "view/workplane_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"

namespace vornak {

namespace {

class WorkplaneWindow : public ModelDialog {
 public:
  WorkplaneWindow(WorkplaneDialog& m, UiHost& host, QWidget* parent) : ModelDialog(m, host, parent), m_(m) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    plane_ = new QComboBox;
    plane_->setObjectName("plane");
    for (const char* name : WorkplaneDialog::kPlaneNames) plane_->addItem(name);
    Bind(WorkplaneDialog::kPlane, plane_);
    auto* planeLabel = new QLabel("&Plane");
    planeLabel->setBuddy(plane_);
    grid->addWidget(planeLabel, 0, 0);
    grid->addWidget(plane_, 0, 1);
    const char* labels[3] = {"Center &X", "Center &Y", "Center &Z"};
    const char* names[3] = {"centreX", "centreY", "centreZ"};
    for (int i = 0; i < 3; ++i) {
      edits_[i] = Field(names[i], WorkplaneDialog::kCentreX + i);
      auto* label = new QLabel(labels[i]);
      label->setBuddy(edits_[i]);
      grid->addWidget(label, i + 1, 0);
      grid->addWidget(edits_[i], i + 1, 1);
    }
    layout->addLayout(grid);
    AddOkCancel(layout);
    Load();
  }
  void Store() override {
    m_.plane = plane_->currentIndex();
    m_.centreX = S(edits_[0]->text());
    m_.centreY = S(edits_[1]->text());
    m_.centreZ = S(edits_[2]->text());
  }
  void Load() override {
    plane_->setCurrentIndex(m_.plane);
    edits_[0]->setText(Q(m_.centreX));
    edits_[1]->setText(Q(m_.centreY));
    edits_[2]->setText(Q(m_.centreZ));
  }

 private:
  WorkplaneDialog& m_;
  QComboBox* plane_;
  QLineEdit* edits_[3];
};

}  // namespace

std::unique_ptr<QDialog> MakeWorkplaneDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<WorkplaneDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<WorkplaneWindow>(*m, host, parent);
}

}  // namespace vornak
