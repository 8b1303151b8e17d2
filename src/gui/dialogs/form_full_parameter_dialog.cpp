// "Generating Form Full Parameter": every value of the form generation as a number.
#include "formgen/form_full_parameter_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"

namespace vornak {

namespace {

class FormFullParameterWindow : public ModelDialog {
 public:
  FormFullParameterWindow(FormFullParameterDialog& m, UiHost& host, QWidget* parent)
      : ModelDialog(m, host, parent), m_(m) {
    using F = FormFullParameterDialog::Field;
    setObjectName("formFullParameterDialog");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    struct Row {
      const char* label;
      const char* range;
      const char* name;
      int field;
      std::string FormFullParameterDialog::*text;
    };
    const Row rows[] = {
        {"&Model size (meter) :", "(1-100 meter)", "modelSize", F::kModelSizeX,
         &FormFullParameterDialog::modelSizeText},
        {"&Initial random seed :", "(0-64000)", "seed", F::kSeed, &FormFullParameterDialog::seedText},
        {"Maximum number of &nodes :", "(1000-6000 nodes)", "maxNodes", F::kMaxNodes,
         &FormFullParameterDialog::maxNodesText},
        {"Starting point &coordinate :\n(0-1.0:Separate by space)", "", "startPoints", F::kStartText,
         &FormFullParameterDialog::startText},
        {"Standard &length of zone :\n(each length : 0.0-1.0)", "", "zoneLength", F::kZoneLength1,
         &FormFullParameterDialog::zoneLengthText},
        {"Randomness of &length :\n(randomness : 0.0-1.0)", "", "lengthRandomness", F::kLengthRandomness,
         &FormFullParameterDialog::ddeltaText},
        {"Minimum ratio of &length :\n(ratio : 0.0-1.0)", "", "minLengthRatio", F::kMinLengthRatio,
         &FormFullParameterDialog::dminlenText},
        {"Stndard &angle of branch :\n(angle : 1-180)", "", "angle", F::kAngle,
         &FormFullParameterDialog::angleText},
        {"Randomness of &angle :\n(randomness : 0.0-1.0)", "", "angleRandomness", F::kAngleRandomness,
         &FormFullParameterDialog::dangleText},
        {"Minimum ratio of &angle :\n(ratio : 0.0-1.0)", "", "minAngleRatio", F::kMinAngleRatio,
         &FormFullParameterDialog::dminangText},
    };
    int r = 0;
    for (const Row& row : rows) {
      QLineEdit* edit = Field(row.name, row.field);
      auto* label = new QLabel(row.label);
      label->setBuddy(edit);
      grid->addWidget(label, r, 0);
      grid->addWidget(edit, r, 1);
      if (*row.range) grid->addWidget(new QLabel(row.range), r, 2);
      bindings_.push_back({edit, row.text});
      ++r;
    }
    if (auto* start = findChild<QLineEdit*>("startPoints")) start->setMinimumWidth(220);
    layout->addLayout(grid);
    AddOkCancel(layout);
    Load();
  }

  void Store() override {
    for (const Binding& b : bindings_) m_.*(b.text) = S(b.edit->text());
  }
  void Load() override {
    for (const Binding& b : bindings_) b.edit->setText(Q(m_.*(b.text)));
  }

 private:
  struct Binding {
    QLineEdit* edit;
    std::string FormFullParameterDialog::*text;
  };
  FormFullParameterDialog& m_;
  std::vector<Binding> bindings_;
};

}  // namespace

std::unique_ptr<QDialog> MakeFormFullParameterDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<FormFullParameterDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<FormFullParameterWindow>(*m, host, parent);
}

}  // namespace vornak
