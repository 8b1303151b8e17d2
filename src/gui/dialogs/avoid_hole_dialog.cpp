// "Avoid Hole Setting": the list of avoid circles with Add, Modify and Remove.
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "document/edit_dialogs.h"
#include "gui/dialogs/dialog_factory.h"
#include "gui/dialogs/model_dialog.h"

namespace vornak {

namespace {

class AvoidHoleWindow : public ModelDialog {
 public:
  AvoidHoleWindow(AvoidHoleDialog& m, UiHost& host, QWidget* parent) : ModelDialog(m, host, parent), m_(m) {
    resizable_ = true;
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    list_ = new QTableWidget(0, 4);
    list_->setObjectName("holes");
    QStringList titles;
    for (const std::string& t : m_.columnTitles) titles << Q(t);
    list_->setHorizontalHeaderLabels(titles);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setSectionsMovable(true);
    list_->horizontalHeader()->setStretchLastSection(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    int width = 0;
    for (int c = 0; c < 4; ++c) {
      list_->setColumnWidth(c, m_.columnWidths[c]);
      width += m_.columnWidths[c];
    }
    list_->setMinimumSize(std::min(width + 24, 800), 180);
    row->addWidget(list_);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton("&Add");
    auto* modify = new QPushButton("&Modify");
    auto* remove = new QPushButton("&Remove");
    add->setObjectName("add");
    modify->setObjectName("modify");
    remove->setObjectName("remove");
    for (QPushButton* b : {add, modify, remove}) {
      b->setAutoDefault(false);
      buttons->addWidget(b);
    }
    buttons->addStretch();
    row->addLayout(buttons);
    layout->addLayout(row);
    connect(add, &QPushButton::clicked, this, [this] {
      m_.OnAdd(host_);
      Load();
    });
    connect(modify, &QPushButton::clicked, this, [this] {
      m_.OnModify(host_, SelectedRow());
      Load();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
      m_.OnRemove(SelectedRow());
      Load();
    });
    AddOkCancel(layout);
    Load();
  }

  // The copy of the circles is the model's; the list only shows it.
  void Store() override {}
  void Load() override {
    const auto& rows = m_.Rows();
    list_->clearContents();
    list_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      const auto& row = rows[static_cast<size_t>(r)];
      const std::string* cells[4] = {&row.no, &row.centreX, &row.centreY, &row.radius};
      for (int c = 0; c < 4; ++c) list_->setItem(r, c, new QTableWidgetItem(Q(*cells[c])));
    }
  }

 private:
  int SelectedRow() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
  }
  AvoidHoleDialog& m_;
  QTableWidget* list_;
};

}  // namespace

std::unique_ptr<QDialog> MakeAvoidHoleDialog(DialogModel& model, UiHost& host, QWidget* parent) {
  auto* m = dynamic_cast<AvoidHoleDialog*>(&model);
  if (!m) return nullptr;
  return std::make_unique<AvoidHoleWindow>(*m, host, parent);
}

}  // namespace vornak
