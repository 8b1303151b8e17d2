// Generate3's "Generating Form Parameter": model size and the lattice's member lengths and distribution.
#include "formgen/lattice_parameter_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"

namespace vornak {

namespace {

class LatticeParameterWindow : public ModelDialog {
 public:
  LatticeParameterWindow(LatticeParameterDialog& m, UiHost& host, QWidget* parent)
      : ModelDialog(m, host, parent), m_(m) {
    using F = LatticeParameterDialog::Field;
    setObjectName("latticeParameterDialog");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* labels[4] = {"&Model size (meter) :", "Maximum member length :", "Minimum member length : ",
                             "Distribution factor : "};
    const char* ranges[4] = {"(1-100 meter)", "(0.01-1.0)", "(0.01-0.5)", "(0.01-5.0)"};
    const char* names[4] = {"modelSize", "maxLength", "minLength", "distribution"};
    const int fields[4] = {F::kModelSizeX, F::kMaxLength, F::kMinLength, F::kDistribution};
    for (int i = 0; i < 4; ++i) {
      edits_[i] = Field(names[i], fields[i]);
      auto* label = new QLabel(labels[i]);
      label->setBuddy(edits_[i]);
      grid->addWidget(label, i, 0);
      grid->addWidget(edits_[i], i, 1);
      grid->addWidget(new QLabel(ranges[i]), i, 2);
    }
    layout->addLayout(grid);
    AddOkCancel(layout);
    Load();
  }
  void Store() override {
    m_.modelSizeText = S(edits_[0]->text());
    m_.maxLengthText = S(edits_[1]->text());
    m_.minLengthText = S(edits_[2]->text());
    m_.distributionText = S(edits_[3]->text());
  }
  void Load() override {
    edits_[0]->setText(Q(m_.modelSizeText));
    edits_[1]->setText(Q(m_.maxLengthText));
    edits_[2]->setText(Q(m_.minLengthText));
    edits_[3]->setText(Q(m_.distributionText));
  }

 private:
  LatticeParameterDialog& m_;
  QLineEdit* edits_[4];
};

}  // namespace

std::unique_ptr<QDialog> MakeLatticeParameterDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<LatticeParameterDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<LatticeParameterWindow>(*m, host, parent);
}

}  // namespace vornak
