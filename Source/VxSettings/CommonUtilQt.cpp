// The widget helpers of CCommonUtil: report lists are QTreeWidgets without branches,
// plain lists QListWidgets, address controls QLineEdits.
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include "VxSettings/CommonUtil.h"

static_assert(int{CCommonUtil::kItemDataRole} == int{Qt::UserRole} &&
              int{CCommonUtil::kItemImageRole} == int{Qt::UserRole} + 1);

int CCommonUtil::GetSelectedItem(QTreeWidget* pList) {
  if (!pList) return -1;
  for (int i = 0; i < pList->topLevelItemCount(); ++i)
    if (pList->topLevelItem(i)->isSelected()) return i;
  return -1;
}

int CCommonUtil::GetSelectedItem(QListWidget* pList) {
  if (!pList) return -1;
  for (int i = 0; i < pList->count(); ++i)
    if (pList->item(i)->isSelected()) return i;
  return -1;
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
