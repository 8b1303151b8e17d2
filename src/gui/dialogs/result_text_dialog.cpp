// "Confirm optimizing result": the optimiser's message or the sizing report, and OK.
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"
#include "optimise/optimiser_dialogs.h"

namespace vornak {

namespace {

class ResultTextWindow : public ModelDialog {
 public:
  ResultTextWindow(ResultTextDialog& m, UiHost& host, QWidget* parent) : ModelDialog(m, host, parent) {
    resizable_ = true;
    auto* layout = new QVBoxLayout(this);
    auto* text = new QPlainTextEdit;
    text->setObjectName("text");
    // What is typed here is never read back.
    text->setPlainText(Q(m.text).replace("\r\n", "\n"));
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tabs every eight characters, as the report lines expect.
    text->setTabStopDistance(text->fontMetrics().horizontalAdvance(' ') * 8);
    text->setMinimumSize(640, 400);
    layout->addWidget(text);
    AddOkCancel(layout, false);
  }
  void Store() override {}
  void Load() override {}
};

}  // namespace

std::unique_ptr<QDialog> MakeResultTextDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<ResultTextDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<ResultTextWindow>(*m, host, parent);
}

}  // namespace vornak
