#include "ClientManageDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <climits>
#include <vector>

#include "IClientManage.h"
#include "ShutdownControls.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "VxPacket.h"
#include "VxSettings/CommonUtil.h"
#include "VxTranslate/VxTranslate.h"

namespace {

std::string Tr(const char* text) { return GetTranslateText(text); }
QString QTr(const char* text) { return QString::fromStdString(Tr(text)); }

using monitor::Named;

constexpr int kColumns = 9;

// Grid lines between the cells of the report list.
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(QColor(208, 208, 208));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
  }
};

// The nine texts of a client row. The list's own rows call a flag enabled only when it
// is 1; a row the dialog has just set shows any nonzero value as enabled.
std::vector<std::string> RowTexts(const tagCLIENTROW& r, bool anyNonzero) {
  std::string hibernate = Tr("Hibernate"), shutdown = Tr("Shutdown"), enable = Tr("Enable"), disable = Tr("Disable");
  auto on = [&](int flag) { return anyNonzero ? flag != 0 : flag == 1; };
  auto flag = [&](int f) { return on(f) ? enable : disable; };
  return {r.strIP,
          (anyNonzero ? r.byActType != 0 : r.byActType == 1) ? hibernate : shutdown,
          flag(r.bIsAcFailed),
          flag(r.bIsBatLow),
          flag(r.bIsUpsTurnoff),
          std::to_string(r.nACDelayTime),
          std::to_string(r.nBatDelayTime),
          std::to_string(r.nUpsOffDelayTime),
          r.bAutoSave != 0 ? enable : disable};
}

tagCLIENTROW RowOf(const tagCLIENTCFG& c) {
  tagCLIENTROW r;
  r.strIP = c.strIP;
  r.bIsAcFailed = c.bIsAcFailed;
  r.bIsBatLow = c.bIsBatLow;
  r.bIsUpsTurnoff = c.bIsUpsTurnoff;
  r.byActType = c.byActType;
  // Delays come as UINT and show as the suite always printed them, "%d".
  r.nACDelayTime = static_cast<int>(c.nACDelayTime);
  r.nBatDelayTime = static_cast<int>(c.nBatDelayTime);
  r.nUpsOffDelayTime = static_cast<int>(c.nUpsOffDelayTime);
  r.bAutoSave = c.bAutoSave;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------

CClientCfgDlg::CClientCfgDlg(QWidget* pParent) : QDialog(pParent), m_controls(this) {
  setObjectName(QString::number(IDD));
  for (auto* check : m_controls.checks) connect(check, &QCheckBox::clicked, this, [this] { OnCheck(); });
  m_autoSave = Named(IDC_AUTOSAVE, new QCheckBox(this));

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = Named(IDOK, buttons->addButton(QString(), QDialogButtonBox::AcceptRole));
  ok->setDefault(true);
  auto* cancel = Named(IDCANCEL, buttons->addButton(QString(), QDialogButtonBox::RejectRole));
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_controls.typeBox);
  layout->addWidget(m_controls.powerBox);
  layout->addWidget(m_autoSave);
  layout->addWidget(buttons);
}

void CClientCfgDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) OnInitDialog();
  QDialog::showEvent(event);
}

void CClientCfgDlg::OnInitDialog() {
  setWindowTitle(QTr("Modify client configuration"));
  findChild<QPushButton*>(QString::number(IDOK))->setText(QTr("OK"));
  findChild<QPushButton*>(QString::number(IDCANCEL))->setText(QTr("Cancel"));
  m_controls.SetTexts(this);
  m_autoSave->setText(QTr("When crisis process,Autosave Application files"));
  for (auto* spin : m_controls.spins) spin->SetRange(1, 1000);
  UpdateData(false);
  OnCheck();
  monitor::FitTexts(this);
}

bool CClientCfgDlg::UpdateData(bool save) {
  BOOL* flags[] = {&m_bAC, &m_bBatLow, &m_bUpsOff};
  int* delays[] = {&m_nACTime, &m_nBatLowTime, &m_nUpsOffTime};
  if (!save) {
    m_controls.Show({m_bAC, m_bBatLow, m_bUpsOff}, {m_nACTime, m_nBatLowTime, m_nUpsOffTime}, m_nType);
    m_autoSave->setChecked(m_bAutoSave != 0);
    return true;
  }
  // The delays travel as unsigned 32-bit values: a negative one would become huge.
  int read[3];
  for (int i = 0; i < 3; ++i)
    if (!vxgui::ExchangeInt(m_controls.edits[i], read[i], 0, INT_MAX)) return false;
  for (int i = 0; i < 3; ++i) {
    *flags[i] = m_controls.checks[i]->isChecked() ? TRUE : FALSE;
    *delays[i] = read[i];
  }
  m_nType = m_controls.type->checkedId();
  m_bAutoSave = m_autoSave->isChecked() ? TRUE : FALSE;
  return true;
}

void CClientCfgDlg::OnCheck() {
  for (int i = 0; i < 3; ++i) m_controls.EnableDelay(i);
}

void CClientCfgDlg::OnOK() {
  if (UpdateData(true)) accept();
}

// ---------------------------------------------------------------------------------

int CClientList::CheckBoxRowAt(const QPoint& pos) const {
  QModelIndex index = indexAt(pos);
  if (!index.isValid() || index.column() != 0) return -1;
  QStyleOptionViewItem opt;
  const_cast<CClientList*>(this)->initViewItemOption(&opt);
  opt.rect = visualRect(index);
  opt.index = index;
  opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  opt.text = index.data().toString();
  QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
  return box.contains(pos) ? index.row() : -1;
}

CClientManageDlg::CClientManageDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  m_list = Named(IDC_LIST, new CClientList(this));
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setAllColumnsShowFocus(true);
  m_list->setItemDelegate(new GridDelegate(m_list));
  m_list->setMinimumSize(700, 220);
  m_list->viewport()->installEventFilter(this);
  connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    // A check box toggled from the keyboard; the dialog's own changes are already stored.
    if (m_bFilling || column != 0) return;
    auto it = m_rows.find(m_list->indexOfTopLevelItem(item));
    if (it != m_rows.end()) it->second.bSelected = item->checkState(0) == Qt::Checked ? 1 : 0;
  });
  auto* tips = Named(IDC_TIPS, new QLabel(this));
  auto* chooseAll = Named(IDC_CHOOSE_ALL, new QPushButton(this));
  auto* cancelAll = Named(IDC_CANCEL_ALL, new QPushButton(this));
  auto* modify = Named(IDOK, new QPushButton(this));
  auto* cancel = Named(IDCANCEL, new QPushButton(this));
  modify->setDefault(true);
  connect(chooseAll, &QPushButton::clicked, this, [this] { OnChooseAll(); });
  connect(cancelAll, &QPushButton::clicked, this, [this] { OnCancelAll(); });
  connect(modify, &QPushButton::clicked, this, [this] { OnModify(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(tips, 1);
  bottom->addWidget(chooseAll);
  bottom->addWidget(cancelAll);
  bottom->addSpacing(16);
  bottom->addWidget(modify);
  bottom->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addLayout(bottom);
}

CClientManageDlg::~CClientManageDlg() { m_list->viewport()->removeEventFilter(this); }

void CClientManageDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) OnInitDialog();
  QDialog::showEvent(event);
}

BOOL CClientManageDlg::OnInitDialog() {
  setWindowTitle(QTr("Client Management"));
  findChild<QPushButton*>(QString::number(IDOK))->setText(QTr("Modify"));
  findChild<QPushButton*>(QString::number(IDCANCEL))->setText(QTr("Cancel"));
  findChild<QLabel*>(QString::number(IDC_TIPS))->setText(QTr("Tips: You may choose one or more Items to configure!"));
  findChild<QPushButton*>(QString::number(IDC_CHOOSE_ALL))->setText(QTr("Choose all"));
  findChild<QPushButton*>(QString::number(IDC_CANCEL_ALL))->setText(QTr("Cancel all"));

  const char* captions[kColumns] = {"IP address",    "Shutdown Type",   "Enable AC Failure",
                                    "Enable Bat Low", "Enable Shutdown", "AC Failure Time",
                                    "Bat Low Time",   "Shutdown Time",   "Enable Save"};
  std::string texts[kColumns];
  int widths[kColumns];
  for (int c = 0; c < kColumns; ++c) {
    texts[c] = Tr(captions[c]);
    widths[c] = c == 0 ? 120 : 100;
  }
  CCommonUtil().SetColumns(m_list, kColumns, widths, texts);
  QPalette palette = m_list->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, QColor(kTextRed, kTextGreen, kTextBlue));
  m_list->setPalette(palette);
  FillList();
  monitor::FitTexts(this);
  return TRUE;
}

void CClientManageDlg::FillList() {
  m_bFilling = true;
  m_list->clear();
  m_rows.clear();
  std::vector<tagCLIENTCFG> clients;
  if (m_pClientManage) m_pClientManage->GetAllClient(clients);
  CCommonUtil util;
  for (size_t i = 0; i < clients.size(); ++i) {
    tagCLIENTROW row = RowOf(clients[i]);
    std::vector<std::string> texts = RowTexts(row, false);
    int at = util.InsertRow(m_list, kColumns, texts.data(), static_cast<DWORD>(i), 0, -1, 0);
    if (at < 0) continue;
    QTreeWidgetItem* item = m_list->topLevelItem(at);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    m_rows[static_cast<int>(i)] = row;
  }
  m_bFilling = false;
}

void CClientManageDlg::SetRowCheck(int nRow, int state) {
  QTreeWidgetItem* item = m_list->topLevelItem(nRow);
  if (!item) return;
  m_bFilling = true;
  item->setCheckState(0, state ? Qt::Checked : Qt::Unchecked);
  m_bFilling = false;
  auto it = m_rows.find(nRow);
  if (it != m_rows.end()) it->second.bSelected = state;
}

void CClientManageDlg::OnCheckClick(int nRow) {
  QTreeWidgetItem* clicked = m_list->topLevelItem(nRow);
  if (!clicked) return;
  int state = clicked->checkState(0) == Qt::Checked ? 0 : 1;
  SetRowCheck(nRow, state);
  for (QTreeWidgetItem* item : m_list->selectedItems()) {
    int row = m_list->indexOfTopLevelItem(item);
    if (row != nRow) SetRowCheck(row, state);
  }
}

bool CClientManageDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list->viewport()) {
    auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      int row = mouse->button() == Qt::LeftButton ? m_list->CheckBoxRowAt(mouse->position().toPoint()) : -1;
      if (row >= 0) {
        // The selection stays as it is, so the state can go to every highlighted row.
        OnCheckClick(row);
        m_bEatRelease = true;
        return true;
      }
    } else if (type == QEvent::MouseButtonRelease && m_bEatRelease) {
      m_bEatRelease = false;
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CClientManageDlg::SetAll(int state) {
  int n = static_cast<int>(m_rows.size());
  for (int key = 0; key < n; ++key) SetRowCheck(key, state);
}

void CClientManageDlg::OnModify() {
  if (m_rows.empty()) return;
  int n = static_cast<int>(m_rows.size());
  bool shown = false, updated = false;
  tagCLIENTCFG settings;
  for (int key = 0; key < n; ++key) {
    auto it = m_rows.find(key);
    if (it == m_rows.end() || !it->second.bSelected) continue;
    tagCLIENTROW& row = it->second;
    if (!shown) {
      shown = true;
      CClientCfgDlg dlg(this);
      dlg.m_bAC = row.bIsAcFailed;
      dlg.m_bBatLow = row.bIsBatLow;
      dlg.m_nACTime = row.nACDelayTime;
      dlg.m_nBatLowTime = row.nBatDelayTime;
      dlg.m_nType = row.byActType;
      dlg.m_bAutoSave = row.bAutoSave;
      dlg.m_nUpsOffTime = row.nUpsOffDelayTime;
      dlg.m_bUpsOff = row.bIsUpsTurnoff;
      if (RunCfgDlg(dlg) != IDOK) return;
      settings.bIsAcFailed = static_cast<BYTE>(dlg.m_bAC);
      settings.bIsBatLow = static_cast<BYTE>(dlg.m_bBatLow);
      settings.bIsUpsTurnoff = static_cast<BYTE>(dlg.m_bUpsOff);
      settings.byActType = static_cast<BYTE>(dlg.m_nType);
      settings.nACDelayTime = static_cast<UINT>(dlg.m_nACTime);
      settings.nBatDelayTime = static_cast<UINT>(dlg.m_nBatLowTime);
      settings.nUpsOffDelayTime = static_cast<UINT>(dlg.m_nUpsOffTime);
      settings.bAutoSave = static_cast<BYTE>(dlg.m_bAutoSave);
    }
    settings.strIP = row.strIP;
    UpdateClientRow(key, settings);
    int selected = row.bSelected;
    row = RowOf(settings);
    row.bSelected = selected;
    updated = true;
  }
  if (!updated) vxgui::MessageBox(Tr("Please select the mode before you modify!"));
}

void CClientManageDlg::UpdateClientRow(int nRow, const tagCLIENTCFG& values) {
  if (QTreeWidgetItem* item = m_list->topLevelItem(nRow)) {
    std::vector<std::string> texts = RowTexts(RowOf(values), true);
    m_bFilling = true;
    for (int c = 0; c < kColumns; ++c) item->setText(c, QString::fromStdString(texts[c]));
    m_bFilling = false;
  }
  tagCLIENTCFG cfg = values;
  // Not checked: an offline client simply misses the datagram.
  if (m_pClientManage) m_pClientManage->CfgClient(&cfg);
}
