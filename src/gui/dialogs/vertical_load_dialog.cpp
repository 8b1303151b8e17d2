// "Vertical Load": one downward load in kN, with the way to the 3D dialog.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/edit_dialogs.h"
#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"

namespace vornak {

namespace {

class VerticalLoadWindow : public ModelDialog {
 public:
  VerticalLoadWindow(VerticalLoadDialog& m, UiHost& host, QWidget* parent)
      : ModelDialog(m, host, parent), m_(m) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    pz_ = Field("pz", 0);
    grid->addWidget(new QLabel("pz:"), 0, 0);
    grid->addWidget(pz_, 0, 1);
    grid->addWidget(new QLabel("kN"), 0, 2);
    grid->addWidget(new QLabel("(positive value is direction of gravity.)"), 1, 0, 1, 3);
    grid->addWidget(new QLabel("If you want to input 3D load >>>"), 2, 0, 1, 2);
    auto* to3D = new QPushButton;
    to3D->setObjectName("threeD");
    to3D->setAccessibleName("3D load");
    to3D->setFixedSize(22, 18);
    to3D->setAutoDefault(false);
    grid->addWidget(to3D, 2, 2);
    layout->addLayout(grid);
    connect(to3D, &QPushButton::clicked, this, [this] {
      m_.OnThreeDClicked();
      OnOk();
    });
    AddOkCancel(layout);
    Load();
  }
  void Store() override { m_.pz = S(pz_->text()); }
  void Load() override { pz_->setText(Q(m_.pz)); }

 private:
  VerticalLoadDialog& m_;
  QLineEdit* pz_;
};

}  // namespace

std::unique_ptr<QDialog> MakeVerticalLoadDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<VerticalLoadDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<VerticalLoadWindow>(*m, host, parent);
}

}  // namespace vornak
