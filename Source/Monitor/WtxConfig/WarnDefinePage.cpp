#include "WarnDefinePage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include "ConfigKit.h"
#include "VxDB.h"
#include "VxGUI/Color.h"
#include "VxGUI/Prompt.h"
#include "VxSettings/CommonUtil.h"
#include "VxSettings/WriteTrace.h"
#include "VxTranslate/TranslateWindow.h"
#include "WarnEditDlg.h"

using namespace wtxconfig;

namespace {

constexpr UINT MSGID_DEFINE_ENABLE = 0x1048;
constexpr UINT MSGID_DEFINE_FIELD1 = 0x1090;  // 0x1090..0x109B: the edited definition's fields
constexpr int kColumns = 10;

DWORD ItemData(QTreeWidgetItem* item) { return item->data(0, CCommonUtil::kItemDataRole).toUInt(); }

QString UseText(int on) { return QTr(on ? "Use" : "nonuse"); }

}  // namespace

CWarnDefinePage::CWarnDefinePage(QWidget* pParent) : QWidget(pParent) {
  setObjectName(QString::number(IDD));
  CTemplate t(this);
  t.Size(294, 206);
  t.Group(0, "List of Warning", 7, 4, 280, 178);
  t.Label(0, "Device types:", 14, 18, 56);
  m_type = t.Combo(IDC_COMBO_TYPE, 72, 16, 120);
  m_list = t.List(IDC_LIST, 14, 34, 266, 142);
  auto* desc = t.Button(IDC_BUTTON_DESC, "Modify warn desc", 7, 187, 90);
  auto* modify = t.Button(IDC_BUTTON_MODIFY, "Modify", 237, 187);
  t.Button(IDOK, "OK", 0, 0)->hide();
  t.Button(IDCANCEL, "Cancel", 0, 0)->hide();
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->viewport()->installEventFilter(this);
  connect(m_type, &QComboBox::activated, this, [this] { OnSelchangeType(); });
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnModify(); });
  connect(modify, &QPushButton::clicked, this, [this] { OnModify(); });
  connect(desc, &QPushButton::clicked, this, [this] { OnModifyDesc(); });
}

void CWarnDefinePage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

BOOL CWarnDefinePage::OnInitDialog() {
  TranslateWindow(this);
  if (!OpenRows(m_pDB, "select ab_t_id,ab_t_name,ab_t_enable from t_ambrel_type where ab_t_enable=1 order by ab_t_id"))
    return FALSE;
  m_type->clear();
  for (; !m_pDB->IsEof(); m_pDB->MoveNext())
    m_type->addItem(QString::fromUtf8(m_pDB->GetStringValue("ab_t_name")), m_pDB->GetIntValue("ab_t_id"));
  m_type->setCurrentIndex(0);

  for (auto& level : m_strLevel) level.clear();
  if (OpenRows(m_pDB, "select wcl_id,wcl_name from t_warnclass order by wcl_id"))
    for (; !m_pDB->IsEof(); m_pDB->MoveNext()) {
      const int id = m_pDB->GetIntValue("wcl_id");
      if (id >= 0 && id <= 9) m_strLevel[id] = m_pDB->GetStringValue("wcl_name");
    }

  static const char* const kHeaders[kColumns] = {"Event name",
                                                 "Alarm times",
                                                 "Interval",
                                                 "Alarm Level",
                                                 "Alarm enable",
                                                 "Cancel alarm enable",
                                                 "Alarm code",
                                                 "Cancel alarm code",
                                                 "Alarm external program",
                                                 "Cancel alarm external program"};
  std::string captions[kColumns];
  int widths[kColumns];
  for (int i = 0; i < kColumns; ++i) {
    captions[i] = Tr(kHeaders[i]);
    widths[i] = 100;
  }
  CCommonUtil().SetColumns(m_list, kColumns, widths, captions);
  QPalette palette = m_list->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, vxgui::ColorFromRef(RGB(85, 29, 88)));
  m_list->setPalette(palette);

  LoadDefines(m_type->currentData().toInt());
  return TRUE;
}

void CWarnDefinePage::LoadDefines(int nType) {
  if (!m_pDB) return;
  char sql[512];
  std::snprintf(sql, sizeof sql,
                "select wd_index,wd_name,wd_cancelname,wd_bpwarn,wd_bpcancelwarn,wd_propath,wd_propath2,\t\twd_warntime,"
                "wd_spacetime,wd_level,wd_cancellevel,wd_enable,wd_cancelenable,wd_continue,\t\twd_programenable,"
                "wd_cancelproenable from t_warndefine where \t\tab_t_id=%d order by wd_index",
                nType);
  // A type that cannot be read keeps the rows shown before.
  if (!OpenRows(m_pDB, sql)) return;
  m_list->clear();
  CCommonUtil util;
  for (; !m_pDB->IsEof(); m_pDB->MoveNext()) {
    const int level = m_pDB->GetIntValue("wd_level");
    std::string texts[kColumns];
    texts[0] = m_pDB->GetStringValue("wd_name");
    texts[1] = std::to_string(m_pDB->GetIntValue("wd_warntime"));
    texts[2] = std::to_string(m_pDB->GetIntValue("wd_spacetime"));
    texts[3] = level >= 0 && level <= 9 ? m_strLevel[level] : std::string();
    texts[4] = UseText(m_pDB->GetIntValue("wd_enable") == 1).toStdString();
    texts[5] = UseText(m_pDB->GetIntValue("wd_cancelenable") == 1).toStdString();
    texts[6] = std::to_string(m_pDB->GetIntValue("wd_bpwarn"));
    texts[7] = std::to_string(m_pDB->GetIntValue("wd_bpcancelwarn"));
    texts[8] = m_pDB->GetStringValue("wd_propath");
    texts[9] = m_pDB->GetStringValue("wd_propath2");
    DWORD data = static_cast<DWORD>(m_pDB->GetIntValue("wd_index")) & 0xFFFF;
    if (m_pDB->GetIntValue("wd_continue")) data |= FLAG_CONTINUE;
    if (m_pDB->GetIntValue("wd_programenable")) data |= FLAG_PROGRAM;
    if (m_pDB->GetIntValue("wd_cancelproenable")) data |= FLAG_CANCELPROGRAM;
    const int row = util.InsertRow(m_list, kColumns, texts, data, 0, -1, 0);
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    item->setData(0, kLevelRole, level);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, m_pDB->GetIntValue("wd_enable") == 1 ? Qt::Checked : Qt::Unchecked);
  }
}

void CWarnDefinePage::OnSelchangeType() {
  const int type = m_type->currentData().toInt();
  if (type == m_nShowType) return;
  LoadDefines(type);
  m_nShowType = type;
}

int CWarnDefinePage::CheckBoxRow(const QPoint& pos) const {
  QTreeWidgetItem* item = m_list->itemAt(pos);
  if (!item) return -1;
  const int row = m_list->indexOfTopLevelItem(item);
  return CheckBoxRect(row).contains(pos) ? row : -1;
}

QRect CWarnDefinePage::CheckBoxRect(int row) const {
  QTreeWidgetItem* item = m_list->topLevelItem(row);
  if (!item) return {};
  QStyleOptionViewItem option;
  option.initFrom(m_list);
  option.rect = m_list->visualItemRect(item);
  option.rect.setWidth(m_list->columnWidth(0));
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  return m_list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_list);
}

bool CWarnDefinePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_list->viewport()) return QWidget::eventFilter(watched, event);
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const int row = CheckBoxRow(mouse->position().toPoint());
  if (type == QEvent::MouseButtonPress) {
    m_nPressRow = row;
    if (row < 0) return false;
    // The state before the click: the list's own toggle and selection change are held
    // back, so the other selected rows stay selected and take the same state.
    OnClickCheck(row, m_list->topLevelItem(row)->checkState(0) == Qt::Checked);
    return true;
  }
  const bool onBox = row >= 0 && row == m_nPressRow;
  if (type == QEvent::MouseButtonRelease) m_nPressRow = -1;
  return onBox || row >= 0;
}

bool CWarnDefinePage::WriteEnable(QTreeWidgetItem* item, bool enable) {
  const int index = static_cast<int>(ItemData(item) & 0xFFFF);
  if (index == 0 || !m_pDB) return false;
  char sql[96];
  std::snprintf(sql, sizeof sql, "update t_warndefine set wd_enable=%d where wd_index=%d", enable ? 1 : 0, index);
  TraceStatement(sql);
  if (!m_pDB->ExecuteSQL(sql)) {
    ReportSqlFailure(sql);
    return false;
  }
  item->setText(4, UseText(enable));
  CVxkDataGroup group;
  group.Add(index, NoticeId(MSGID_DEFINE_ENABLE));
  SendGroup(m_pSentMsg, group);
  return true;
}

void CWarnDefinePage::OnClickCheck(int row, bool stateBefore) {
  QTreeWidgetItem* clicked = m_list->topLevelItem(row);
  if (!clicked) return;
  const bool state = !stateBefore;
  // The clicked row shows what is stored: its box changes only when the write held.
  if (WriteEnable(clicked, state)) clicked->setCheckState(0, state ? Qt::Checked : Qt::Unchecked);
  for (QTreeWidgetItem* item : m_list->selectedItems()) {
    if (item == clicked) continue;
    if (WriteEnable(item, state)) item->setCheckState(0, state ? Qt::Checked : Qt::Unchecked);
  }
}

void CWarnDefinePage::OnModify() {
  const int row = CCommonUtil().GetFirstSelected(m_list);
  if (row < 0) return;
  QTreeWidgetItem* item = m_list->topLevelItem(row);
  const DWORD data = ItemData(item);
  const int index = static_cast<int>(data & 0xFFFF);
  CWarnEditDlg dlg(this);
  dlg.m_nFlags = static_cast<int>((data >> 16) & 7);
  dlg.m_strName = S(item->text(0));
  dlg.m_nTimes = item->text(1).toInt();
  dlg.m_nInterval = item->text(2).toInt();
  // The row's own level, so a level whose name repeats or is missing opens as stored.
  dlg.m_nLevel = item->data(0, kLevelRole).toInt();
  dlg.m_bEnable = item->text(4) != QTr("nonuse");
  dlg.m_bCancel = item->text(5) != QTr("nonuse");
  dlg.m_nAlarmCode = item->text(6).toInt();
  dlg.m_nCancelCode = item->text(7).toInt();
  dlg.m_strProPath = S(item->text(8));
  dlg.m_strProPath2 = S(item->text(9));
  dlg.m_pDB = m_pDB;
  if (RunModal(dlg) != QDialog::Accepted || !m_pDB) return;

  const int times = dlg.m_bRepeat ? 0 : dlg.m_nTimes;
  char sql[512];
  std::snprintf(sql, sizeof sql,
                "update t_warndefine set wd_enable=%d,wd_warntime=%d,wd_spacetime=%d,wd_level=%d,wd_cancelenable=%d,"
                "wd_bpwarn=%d,wd_bpcancelwarn=%d,wd_programenable=%d,wd_cancelproenable=%d,wd_propath=?,"
                "wd_propath2=? where wd_index=%d",
                dlg.m_bEnable, times, dlg.m_nInterval, dlg.m_nLevel, dlg.m_bCancel, dlg.m_nAlarmCode,
                dlg.m_nCancelCode, dlg.m_bProgram, dlg.m_bCancelProgram, index);
  TraceStatement(sql);
  if (!m_pDB->ExecuteSQL(sql, {dlg.m_strProPath, dlg.m_strProPath2})) {
    ReportSqlFailure(sql);
    return;
  }
  item->setText(1, QString::number(times));
  item->setText(2, QString::number(dlg.m_nInterval));
  item->setText(3, dlg.m_nLevel >= 0 && dlg.m_nLevel <= 9 ? Q(m_strLevel[dlg.m_nLevel]) : QString());
  item->setText(4, UseText(dlg.m_bEnable));
  item->setText(5, UseText(dlg.m_bCancel));
  item->setText(6, QString::number(dlg.m_nAlarmCode));
  item->setText(7, QString::number(dlg.m_nCancelCode));
  item->setText(8, Q(dlg.m_strProPath));
  item->setText(9, Q(dlg.m_strProPath2));
  item->setCheckState(0, dlg.m_bEnable ? Qt::Checked : Qt::Unchecked);
  DWORD flags = (data & FLAG_CONTINUE) | static_cast<DWORD>(index);
  if (dlg.m_bProgram) flags |= FLAG_PROGRAM;
  if (dlg.m_bCancelProgram) flags |= FLAG_CANCELPROGRAM;
  item->setData(0, CCommonUtil::kItemDataRole, static_cast<uint>(flags));
  item->setData(0, kLevelRole, dlg.m_nLevel);

  std::snprintf(sql, sizeof sql, "select wd_id, ab_t_id from t_warndefine where wd_index = %ld",
                static_cast<long>(index));
  if (!m_pDB->Open(sql)) {
    WriteTrace(0, "Open t_ambrel Fail!,SQL:%s", sql);
    return;
  }
  int wdId = 0, type = 0;
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) {
    wdId = m_pDB->GetIntValue("wd_id");
    type = m_pDB->GetIntValue("ab_t_id");
  }
  CVxkDataGroup group;
  group.Add(wdId, NoticeId(MSGID_DEFINE_FIELD1));
  group.Add(type, NoticeId(0x1091));
  group.Add(dlg.m_bEnable, NoticeId(0x1092));
  group.Add(dlg.m_bCancel, NoticeId(0x1093));
  group.Add(dlg.m_bProgram, NoticeId(0x1094));
  group.Add(dlg.m_strProPath.c_str(), NoticeId(0x1095));
  group.Add(dlg.m_bCancelProgram, NoticeId(0x1096));
  group.Add(dlg.m_strProPath2.c_str(), NoticeId(0x1097));
  group.Add(dlg.m_nAlarmCode, NoticeId(0x1098));
  group.Add(dlg.m_nCancelCode, NoticeId(0x1099));
  group.Add(times, NoticeId(0x109A));
  group.Add(dlg.m_nInterval, NoticeId(0x109B));
  group.Add(index, NoticeId(MSGID_DEFINE_ENABLE));
  SendGroup(m_pSentMsg, group);
}

void CWarnDefinePage::OnModifyDesc() {
  CEnviWarnDescDlg dlg;
  dlg.m_pDB = m_pDB;
  RunModal(dlg);
}
