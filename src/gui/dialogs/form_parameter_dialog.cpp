// "Generating Form Parameter" of Generate and Generate2: size, node limit, starting points, the
// randomness presets and the way to the full parameter dialog.
#include "formgen/form_parameter_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"
#include "platform/ui_host.h"

namespace vornak {

namespace {

class FormParameterWindow : public ModelDialog {
 public:
  FormParameterWindow(FormParameterDialog& m, UiHost& host, QWidget* parent)
      : ModelDialog(m, host, parent), m_(m) {
    using F = FormParameterDialog::Field;
    setObjectName("formParameterDialog");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    size_ = Field("modelSize", F::kModelSizeX);
    nodes_ = Field("maxNodes", F::kMaxNodes);
    count_ = Field("startCount", F::kStartCount);
    start_ = Field("startPoints");
    start_->setReadOnly(true);
    // Wide enough for twenty points, so no point is scrolled out of sight.
    start_->setMinimumWidth(TextWidth(start_, QString("0.00 ").repeated(20)));
    count_->setMaximumWidth(50);
    auto* sizeLabel = new QLabel("&Model size (meter) :");
    sizeLabel->setBuddy(size_);
    grid->addWidget(sizeLabel, 0, 0);
    grid->addWidget(size_, 0, 1);
    grid->addWidget(new QLabel("(1-100 meter)"), 0, 2);
    grid->addWidget(new QLabel("Maximum number of nodes :"), 1, 0);
    grid->addWidget(nodes_, 1, 1);
    grid->addWidget(new QLabel("(1000-6000 nodes)"), 1, 2);
    auto* countLabel = new QLabel("&Number of starting point :\n(1-20) ");
    countLabel->setBuddy(count_);
    grid->addWidget(countLabel, 2, 0);
    auto* points = new QHBoxLayout;
    points->addWidget(count_);
    points->addWidget(start_, 1);
    grid->addLayout(points, 2, 1, 1, 2);
    layout->addLayout(grid);

    mode_ = Radios(layout, "Starting point generating", {"&Even intervals", "&Random intervals"}, "mode");
    length_ = Radios(layout, "Member length randomness", {"&Low", "&Middle", "&High"}, "length");
    angle_ = Radios(layout, "Branch angle randomness", {"&Low", "&Middle", "&High"}, "angle");

    auto* fullRow = new QHBoxLayout;
    fullRow->addWidget(new QLabel("If you want to change full parameter. >>>"));
    auto* full = new QPushButton;
    full->setObjectName("fullParameter");
    full->setAccessibleName("Full parameter");
    full->setFixedSize(22, 18);
    full->setAutoDefault(false);
    fullRow->addWidget(full);
    fullRow->addStretch();
    layout->addLayout(fullRow);

    // Only what the user types regenerates the points: programmatic text changes do not.
    connect(count_, &QLineEdit::textEdited, this, [this](const QString& text) {
      Store();
      Refused(m_.OnCountEdited(S(text)));
    });
    connect(mode_, &QButtonGroup::idClicked, this, [this](int mode) {
      Store();
      Refused(m_.OnModeClicked(mode));
    });
    connect(length_, &QButtonGroup::idClicked, this,
            [this](int choice) { Exchange([&] { m_.OnLengthClicked(choice); }); });
    connect(angle_, &QButtonGroup::idClicked, this,
            [this](int choice) { Exchange([&] { m_.OnAngleClicked(choice); }); });
    connect(full, &QPushButton::clicked, this, [this] {
      m_.OnFullParameterClicked();
      OnOk();
    });
    AddOkCancel(layout);
    Load();
  }

  void Store() override {
    m_.modelSizeText = S(size_->text());
    m_.maxNodesText = S(nodes_->text());
    m_.countText = S(count_->text());
    if (mode_->checkedId() >= 0) m_.startMode = mode_->checkedId();
    if (length_->checkedId() >= 0) m_.lengthChoice = length_->checkedId();
    if (angle_->checkedId() >= 0) m_.angleChoice = angle_->checkedId();
  }
  void Load() override {
    SetText(size_, m_.modelSizeText);
    SetText(nodes_, m_.maxNodesText);
    SetText(count_, m_.countText);
    SetText(start_, m_.startText);
    start_->setMinimumWidth(std::max(start_->minimumWidth(), TextWidth(start_, start_->text())));
    start_->setCursorPosition(0);
    Check(mode_, m_.startMode);
    Check(length_, m_.lengthChoice);
    Check(angle_, m_.angleChoice);
  }

 private:
  QButtonGroup* Radios(QVBoxLayout* layout, const char* title, std::initializer_list<const char*> labels,
                       const char* name) {
    auto* box = new QGroupBox(title);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(this);
    int id = 0;
    for (const char* label : labels) {
      auto* radio = new QRadioButton(label);
      radio->setObjectName(QString("%1%2").arg(name).arg(id));
      group->addButton(radio, id++);
      row->addWidget(radio);
    }
    layout->addWidget(box);
    return group;
  }
  static void Check(QButtonGroup* group, int id) {
    if (QAbstractButton* b = group->button(id)) b->setChecked(true);
  }
  static int TextWidth(const QLineEdit* edit, const QString& text) {
    return edit->fontMetrics().horizontalAdvance(text) + 2 * edit->fontMetrics().averageCharWidth() + 12;
  }
  // Keeps the cursor where the user types when the text does not change.
  static void SetText(QLineEdit* edit, const std::string& text) {
    if (edit->text() != Q(text)) edit->setText(Q(text));
  }
  // A regeneration the checks refused leaves the points as they were and says why.
  void Refused(const std::optional<FieldError>& error) {
    if (error) {
      host_.MessageBox(error->message);
      FocusField(error->field);
      return;
    }
    Load();
  }

  FormParameterDialog& m_;
  QLineEdit *size_, *nodes_, *count_, *start_;
  QButtonGroup *mode_, *length_, *angle_;
};

}  // namespace

std::unique_ptr<QDialog> MakeFormParameterDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<FormParameterDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<FormParameterWindow>(*m, host, parent);
}

}  // namespace vornak
