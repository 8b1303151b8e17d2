// "Initial Shape": the shapes' pictures, or their text when they have none; a button ends the dialog at once.
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_dialogs.h"
#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"
#include "gui/icons.h"

namespace vornak {

namespace {

class InitialShapeWindow : public ModelDialog {
 public:
  InitialShapeWindow(InitialShapeDialog& m, UiHost& host, QWidget* parent)
      : ModelDialog(m, host, parent), m_(m) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    QPushButton* first = nullptr;
    const auto shapes = InitialShapes();
    const int columns = static_cast<int>(shapes.size());
    for (int column = 0; column < columns; ++column) {
      const InitialShapeInfo& info = shapes[static_cast<size_t>(column)];
      const int shape = info.kind;
      auto* button = new QPushButton;
      button->setObjectName(QString("shape%1").arg(shape));
      // Return chooses the button that has the focus.
      button->setAutoDefault(true);
      if (column == 0) first = button;
      if (info.picture) {
        QPixmap picture = ShapePicture(info.picture);
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.size());
      } else {
        button->setText(info.button);
        button->setMinimumHeight(ShapePicture(shapes[0].picture).height() + 10);
        button->setMinimumWidth(ShapePicture(shapes[0].picture).width() / 2 + 10);
      }
      button->setAccessibleName(info.label);
      auto* label = new QLabel(info.label);
      label->setAlignment(Qt::AlignHCenter);
      grid->addWidget(button, 0, column);
      grid->addWidget(label, 1, column);
      connect(button, &QPushButton::clicked, this, [this, shape] {
        m_.OnChoice(shape);
        accept();
      });
    }
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel");
    cancel->setAutoDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(cancel, 0, columns, Qt::AlignTop);
    layout->addLayout(grid);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    first->setDefault(true);
    first->setFocus(Qt::OtherFocusReason);
  }
  void Store() override {}
  void Load() override {}

 private:
  InitialShapeDialog& m_;
};

}  // namespace

std::unique_ptr<QDialog> MakeInitialShapeDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<InitialShapeDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<InitialShapeWindow>(*m, host, parent);
}

}  // namespace vornak
