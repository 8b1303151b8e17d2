// ModelDialog: a Qt dialog that only binds widgets to a dialog model. Store and Load are the data
// exchange; OK stores, lets the model validate, and on a refusal shows the message and keeps the
// dialog open with the focus in the failing field.
#pragma once

#include <QDialog>
#include <map>
#include <string>

#include "platform/dialog_model.h"

class QBoxLayout;
class QDialogButtonBox;
class QLineEdit;

namespace vornak {

class UiHost;

class ModelDialog : public QDialog {
 public:
  ModelDialog(DialogModel& model, UiHost& host, QWidget* parent);

  // Widgets to model, model to widgets.
  virtual void Store() = 0;
  virtual void Load() = 0;
  // What OK does; public so that buttons that close "as OK would" can call it.
  void OnOk();

 protected:
  // Runs a button effect of the model between a Store and a Load, as the old data exchange did.
  template <typename F>
  void Exchange(F&& effect) {
    Store();
    effect();
    Load();
  }
  // A one-line field named for tests and bound to the model's field index.
  QLineEdit* Field(const char* name, int fieldIndex = -1);
  void Bind(int fieldIndex, QWidget* widget) { fields_[fieldIndex] = widget; }
  void FocusField(int fieldIndex);
  // OK and Cancel at the bottom of the layout; the dialog keeps the size of its contents unless
  // it is resizable.
  QDialogButtonBox* AddOkCancel(QBoxLayout* layout, bool withCancel = true);
  bool resizable_ = false;

  DialogModel& model_;
  UiHost& host_;

 private:
  std::map<int, QWidget*> fields_;
};

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s);

}  // namespace vornak
