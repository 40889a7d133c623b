#include "HistoryWidgets.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "GridCtrl.h"
#include "VxDB.h"
#include "VxGUI/CsvWriter.h"
#include "VxTranslate/VxTranslate.h"

namespace wtxrecord {

QColor ListTextColour() { return QColor(85, 29, 88); }

QPushButton* IdButton(QWidget* parent, int id, const std::string& text) {
  auto* b = new QPushButton(QString::fromStdString(text), parent);
  b->setObjectName(QString::number(id));
  b->setAutoDefault(false);
  return b;
}

void SetUpReportList(QTreeWidget* list) {
  list->setRootIsDecorated(false);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setUniformRowHeights(true);
  list->setStyleSheet("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }");
  QPalette pal = list->palette();
  pal.setColor(QPalette::Text, ListTextColour());
  list->setPalette(pal);
  list->header()->setSectionsClickable(true);
  list->header()->setSectionsMovable(true);
  list->header()->setStretchLastSection(false);
  ClearList(list);
}

void AppendColumn(QTreeWidget* list, const std::string& caption, int width) {
  int n = list->headerItem() && list->property("columns").toInt() > 0 ? list->columnCount() : 0;
  list->setColumnCount(n + 1);
  list->headerItem()->setText(n, QString::fromStdString(caption));
  list->headerItem()->setTextAlignment(n, Qt::AlignLeft | Qt::AlignVCenter);
  list->setColumnWidth(n, width);
  list->setProperty("columns", n + 1);
}

void ClearList(QTreeWidget* list) {
  list->clear();
  // A tree widget keeps at least one column; "columns" counts the real ones.
  list->setColumnCount(1);
  list->headerItem()->setText(0, QString());
  list->setProperty("columns", 0);
}

std::vector<std::string> RowTexts(QTreeWidget* list, int row, int columns) {
  std::vector<std::string> texts;
  QTreeWidgetItem* item = list->topLevelItem(row);
  for (int c = 0; c < columns; ++c) texts.push_back(item ? item->text(c).toStdString() : std::string());
  return texts;
}

void ExportList(QTreeWidget* list, const std::vector<std::string>& header) {
  int rows = list->topLevelItemCount();
  if (rows == 0) return;
  std::optional<std::string> path = vxgui::CCsvWriter::AskFileName(Tr("Educe"));
  if (!path) return;
  vxgui::CCsvWriter file;
  if (!file.CreateOrTell(*path)) return;
  file.WriteLine(header);
  for (int r = 0; r < rows; ++r) file.WriteLine(RowTexts(list, r, static_cast<int>(header.size())));
  file.Close();
}

void FillGrid(CGridCtrl& grid, const std::vector<std::string>& captions, CVxDB* db,
              const std::function<std::vector<std::string>()>& rowTexts) {
  int rows = db->GetRecordCount();
  if (rows < 0) rows = 0;
  int columns = static_cast<int>(captions.size());
  grid.DeleteAllItems();
  grid.SetRowCount(rows + 1);
  grid.SetColumnCount(columns);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  for (int c = 0; c < columns; ++c) {
    grid.SetItemText(0, c, captions[c]);
    grid.SetItemFormat(0, c, DT_WORDBREAK);
  }
  int r = 1;
  for (db->MoveFirst(); r <= rows && !db->IsEof(); db->MoveNext(), ++r) {
    std::vector<std::string> texts = rowTexts();
    for (int c = 0; c < columns && c < static_cast<int>(texts.size()); ++c) {
      grid.SetItemText(r, c, texts[c]);
      grid.SetItemFormat(r, c, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
  }
  grid.AutoSize();
}

std::string Tr(const char* text) { return GetTranslateText(text); }

}  // namespace wtxrecord
