// "Environment Setting": the control-net size of the next new surface.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/app_dialogs.h"
#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"

namespace vornak {

namespace {

class EnvironmentWindow : public ModelDialog {
 public:
  EnvironmentWindow(EnvironmentSettingDialog& m, UiHost& host, QWidget* parent)
      : ModelDialog(m, host, parent), m_(m) {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Bezier Surface\nuN x vN"));
    u_ = Field("uN", EnvironmentSettingDialog::kU);
    v_ = Field("vN", EnvironmentSettingDialog::kV);
    u_->setMaximumWidth(50);
    v_->setMaximumWidth(50);
    row->addWidget(u_);
    row->addWidget(new QLabel("x"));
    row->addWidget(v_);
    row->addStretch();
    layout->addLayout(row);
    AddOkCancel(layout);
    Load();
  }
  void Store() override {
    m_.uN = S(u_->text());
    m_.vN = S(v_->text());
  }
  void Load() override {
    u_->setText(Q(m_.uN));
    v_->setText(Q(m_.vN));
  }

 private:
  EnvironmentSettingDialog& m_;
  QLineEdit *u_, *v_;
};

}  // namespace

std::unique_ptr<QDialog> MakeEnvironmentDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<EnvironmentSettingDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<EnvironmentWindow>(*m, host, parent);
}

}  // namespace vornak
