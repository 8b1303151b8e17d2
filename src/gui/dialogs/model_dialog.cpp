// The binding every model dialog shares: OK with validation and the focus on the refused field.
#include "gui/dialogs/model_dialog.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui_host.h"

namespace vornak {

std::string S(const QString& s) { return s.toStdString(); }

ModelDialog::ModelDialog(DialogModel& model, UiHost& host, QWidget* parent)
    : QDialog(parent), model_(model), host_(host) {
  setWindowTitle(Q(model.Title()));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QLineEdit* ModelDialog::Field(const char* name, int fieldIndex) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(name);
  if (fieldIndex >= 0) Bind(fieldIndex, edit);
  return edit;
}

void ModelDialog::FocusField(int fieldIndex) {
  auto it = fields_.find(fieldIndex);
  if (it == fields_.end() || !it->second) return;
  it->second->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(it->second)) edit->selectAll();
}

void ModelDialog::OnOk() {
  Store();
  if (auto error = model_.Validate()) {
    host_.MessageBox(error->message);
    FocusField(error->field);
    return;
  }
  accept();
}

QDialogButtonBox* ModelDialog::AddOkCancel(QBoxLayout* layout, bool withCancel) {
  auto* buttons = new QDialogButtonBox(withCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                                  : QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
  if (withCancel) buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOk(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Wide enough for the window manager to show the whole title.
  QFont bold = font();
  bold.setBold(true);
  layout->addStrut(QFontMetrics(bold).horizontalAdvance(windowTitle()) + 120);
  if (!resizable_) layout->setSizeConstraint(QLayout::SetFixedSize);
  return buttons;
}

}  // namespace vornak
