// The widget helpers of CCommonUtil: report lists are QTreeWidgets without branches,
// plain lists QListWidgets, address controls CIPAddressCtrls (or QLineEdits).
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include "VxGUI/IPAddressCtrl.h"
#include "VxSettings/CommonUtil.h"

static_assert(int{CCommonUtil::kItemDataRole} == int{Qt::UserRole} &&
              int{CCommonUtil::kItemImageRole} == int{Qt::UserRole} + 1);

int CCommonUtil::GetSelectedItem(QTreeWidget* pList) { return GetFirstSelected(pList); }

int CCommonUtil::GetSelectedItem(QListWidget* pList) { return GetFirstSelected(pList); }

int CCommonUtil::GetFirstSelected(QAbstractItemView* pList) {
  if (!pList || !pList->selectionModel()) return -1;
  const QModelIndex root = pList->rootIndex();
  int first = -1;
  for (const QModelIndex& index : pList->selectionModel()->selectedIndexes())
    if (index.parent() == root && (first < 0 || index.row() < first)) first = index.row();
  return first;
}

int CCommonUtil::InsertRow(QTreeWidget* pList, int nColumns, const std::string* texts, DWORD dwData,
                           intptr_t /*lParam: replaced by dwData*/, int nPos, int nImage) {
  if (!pList) return -1;
  int count = pList->topLevelItemCount();
  int row = nPos < 0 || nPos > count ? count : nPos;
  auto* item = new QTreeWidgetItem;
  for (int c = 0; texts && c < nColumns; ++c) item->setText(c, QString::fromStdString(texts[c]));
  item->setData(0, kItemDataRole, QVariant::fromValue<quint32>(dwData));
  item->setData(0, kItemImageRole, nImage);
  pList->insertTopLevelItem(row, item);
  return row;
}

int CCommonUtil::InsertRow(QListWidget* pList, int nColumns, const std::string* texts, DWORD dwData,
                           intptr_t /*lParam: replaced by dwData*/, int nPos, int nImage) {
  if (!pList) return -1;
  int count = pList->count();
  int row = nPos < 0 || nPos > count ? count : nPos;
  auto* item = new QListWidgetItem(texts && nColumns > 0 ? QString::fromStdString(texts[0]) : QString());
  item->setData(kItemDataRole, QVariant::fromValue<quint32>(dwData));
  item->setData(kItemImageRole, nImage);
  pList->insertItem(row, item);
  return row;
}

BOOL CCommonUtil::SetColumns(QTreeWidget* pList, int nColumns, const int* widths, const std::string* captions) {
  if (!pList) return FALSE;
  pList->clear();
  pList->setColumnCount(nColumns > 0 ? nColumns : 0);
  if (nColumns < 1) return TRUE;
  if (!widths || !captions) return FALSE;
  QStringList labels;
  for (int c = 0; c < nColumns; ++c) labels << QString::fromStdString(captions[c]);
  pList->setHeaderLabels(labels);
  pList->setRootIsDecorated(false);
  for (int c = 0; c < nColumns; ++c) {
    pList->headerItem()->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    pList->setColumnWidth(c, widths[c]);
  }
  return TRUE;
}

void CCommonUtil::SetIPAddress(QLineEdit* pCtrl, const std::string& strIP) {
  if (!pCtrl) return;
  BYTE b[4];
  ParseIP(strIP, &b[0], &b[1], &b[2], &b[3]);
  pCtrl->setText(QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]));
}

void CCommonUtil::SetIPAddress(CIPAddressCtrl* pCtrl, const std::string& strIP) {
  if (!pCtrl) return;
  BYTE b[4];
  ParseIP(strIP, &b[0], &b[1], &b[2], &b[3]);
  pCtrl->SetAddress(DWORD(b[0]) << 24 | DWORD(b[1]) << 16 | DWORD(b[2]) << 8 | DWORD(b[3]));
}

void CCommonUtil::SetIPText(const char* pszIP, CIPAddressCtrl* pCtrl) { SetIPAddress(pCtrl, pszIP ? pszIP : ""); }

void CCommonUtil::GetIPText(CIPAddressCtrl* pCtrl, std::string& strIP) {
  if (!pCtrl) return;
  BYTE b[4];
  pCtrl->GetAddress(b[0], b[1], b[2], b[3]);
  if (!b[0] && !b[1] && !b[2] && !b[3]) return;
  strIP = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}
