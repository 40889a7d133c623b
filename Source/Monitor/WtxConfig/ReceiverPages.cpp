#include "ReceiverPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "ConfigKit.h"
#include "ReceiverDlg.h"
#include "VxComm.h"
#include "VxDB.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/Prompt.h"
#include "VxSettings/CommonUtil.h"
#include "VxTranslate/TranslateWindow.h"

using namespace wtxconfig;

int g_nBpComInUse = -1;
int g_nGsmComInUse = -1;

namespace {

constexpr UINT MSGID_RECEIVER_ADD = 0x101B;
constexpr UINT MSGID_RECEIVER_MODIFY = 0x101C;
constexpr UINT MSGID_RECEIVER_DELETE = 0x101D;
constexpr UINT MSGID_RECEIVER_FIELD1 = 0x1041;  // wt_id, then 0x1042 uw_target and 0x1043 U_name

std::string ItemText(QTreeWidgetItem* item, int column) { return S(item->text(column)); }

}  // namespace

// ---------------------------------------------------------------- common part

CReceiverPage::CReceiverPage(const Layout& layout, QWidget* pParent) : QWidget(pParent), m_layout(layout) {}

CReceiverPage::PortLister& CReceiverPage::Lister() {
  static PortLister lister = [](std::vector<UINT>& ports) { EnumerateSerialPorts(ports); };
  return lister;
}

void CReceiverPage::SetPortLister(PortLister lister) {
  Lister() = lister ? std::move(lister) : PortLister([](std::vector<UINT>& ports) { EnumerateSerialPorts(ports); });
}

void CReceiverPage::FillComList(QComboBox* combo, int excluded, int nCom) {
  combo->clear();
  std::vector<UINT> ports;
  Lister()(ports);
  for (UINT port : ports) {
    const int n = static_cast<int>(port);
    if (n <= 0 || n == excluded) continue;
    combo->addItem(QString("COM%1").arg(n), n);
  }
  combo->setCurrentIndex(combo->findData(nCom));
}

void CReceiverPage::ConnectList() {
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnModify(); });
  connect(Ctrl<QPushButton>(this, m_layout.idAdd), &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(Ctrl<QPushButton>(this, m_layout.idModify), &QPushButton::clicked, this, [this] { OnModify(); });
  connect(Ctrl<QPushButton>(this, m_layout.idDelete), &QPushButton::clicked, this, [this] { OnDelete(); });
}

void CReceiverPage::EnableList(bool enable) {
  for (int id : {m_layout.idList, m_layout.idAdd, m_layout.idModify, m_layout.idDelete}) EnableCtrl(this, id, enable);
}

void CReceiverPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();  // Enter inside the page does not close the dialog
    return;
  }
  QWidget::keyPressEvent(event);
}

void CReceiverPage::LoadReceivers() {
  const std::string captions[] = {Tr("Receiver Name"), Tr(m_layout.numberColumn), Tr("Description")};
  CCommonUtil util;
  util.SetColumns(m_list, 3, m_layout.widths, captions);
  if (!m_pDB) return;
  char sql[160];
  std::snprintf(sql, sizeof sql,
                "select uw_id,U_name,wt_id,uw_target,uw_memo from t_userwarn where wt_id=%d order by uw_id",
                m_layout.nWtId);
  if (!OpenRows(m_pDB, sql)) return;
  for (; !m_pDB->IsEof(); m_pDB->MoveNext()) {
    const int id = m_pDB->GetIntValue("uw_id");
    std::string texts[3];
    texts[0] = m_pDB->GetStringValue("U_name");
    texts[1] = m_pDB->GetStringValue("uw_target");
    texts[2] = m_pDB->GetStringValue("uw_memo");
    util.InsertRow(m_list, 3, texts, static_cast<DWORD>(id), 0, -1, 0);
  }
}

void CReceiverPage::Announce(int wtId, const std::string& target, const std::string& name, UINT code, int uwId) {
  CVxkDataGroup group;
  group.Add(wtId, NoticeId(MSGID_RECEIVER_FIELD1));
  group.Add(target.c_str(), NoticeId(0x1042));
  group.Add(name.c_str(), NoticeId(0x1043));
  group.Add(uwId, NoticeId(code));
  SendGroup(m_pSentMsg, group);
}

void CReceiverPage::OnAdd() {
  CReceiverDlg dlg(this);
  dlg.Set(m_layout.nWtId, CReceiverDlg::MODE_ADD, Tr(m_layout.numberLabel), "", "", "");
  if (RunModal(dlg) != QDialog::Accepted || !m_pDB) return;
  char sql[160];
  std::snprintf(sql, sizeof sql, "insert into t_userwarn (U_name,wt_id,uw_target,uw_memo) values (?,%d,?,?)",
                m_layout.nWtId);
  // The insert's own id: a receiver of the same name and number keeps its own row.
  const int id = m_pDB->ExecuteSQL(sql, {dlg.m_strName, dlg.m_strNumber, dlg.m_strMemo});
  if (id <= 0) {
    ReportSqlFailure(sql);
    return;
  }
  Announce(m_layout.nWtId, dlg.m_strNumber, dlg.m_strName, MSGID_RECEIVER_ADD, id);
  const std::string texts[] = {dlg.m_strName, dlg.m_strNumber, dlg.m_strMemo};
  CCommonUtil().InsertRow(m_list, 3, texts, static_cast<DWORD>(id), 0, -1, 0);
}

void CReceiverPage::OnModify() {
  const int row = CCommonUtil().GetSelectedItem(m_list);
  if (row < 0 || !m_pDB) return;
  QTreeWidgetItem* item = m_list->topLevelItem(row);
  const int id = item->data(0, CCommonUtil::kItemDataRole).toInt();
  CReceiverDlg dlg(this);
  dlg.Set(m_layout.nWtId, CReceiverDlg::MODE_MODIFY, Tr(m_layout.numberLabel), ItemText(item, 0), ItemText(item, 1),
          ItemText(item, 2));
  if (RunModal(dlg) != QDialog::Accepted) return;
  char sql[160];
  std::snprintf(sql, sizeof sql, "update t_userwarn set U_name=?,wt_id=%d,uw_target=?,uw_memo=? where uw_id=%d",
                m_layout.nWtId, id);
  TraceStatement(sql);
  if (!m_pDB->ExecuteSQL(sql, {dlg.m_strName, dlg.m_strNumber, dlg.m_strMemo})) {
    ReportSqlFailure(sql);
    return;
  }
  item->setText(0, Q(dlg.m_strName));
  item->setText(1, Q(dlg.m_strNumber));
  item->setText(2, Q(dlg.m_strMemo));
  Announce(m_layout.nWtId, dlg.m_strNumber, dlg.m_strName, MSGID_RECEIVER_MODIFY, id);
}

void CReceiverPage::OnDelete() {
  const int row = CCommonUtil().GetSelectedItem(m_list);
  if (row < 0 || !m_pDB) return;
  if (vxgui::MessageBox(Tr("Are you sure for deleting?"), Tr("Delete warning receiver").c_str(),
                        MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  const int id = m_list->topLevelItem(row)->data(0, CCommonUtil::kItemDataRole).toInt();
  char sql[80];
  std::snprintf(sql, sizeof sql, "delete from t_userwarn where uw_id=%d ", id);
  if (!m_pDB->ExecuteSQL(sql)) {
    ReportSqlFailure(sql);
    return;
  }
  delete m_list->takeTopLevelItem(row);
  CVxkDataGroup group;
  group.Add(id, NoticeId(MSGID_RECEIVER_DELETE));
  SendGroup(m_pSentMsg, group);
}

// ---------------------------------------------------------------- pager

void CReceiverPage::BuildPortPage(const PortPageIds& ids, const char* enableText, QCheckBox*& enable,
                                  QComboBox*& combo) {
  setObjectName(QString::number(ids.idPage));
  CTemplate t(this);
  t.Size(285, 197);
  enable = t.Check(ids.idEnable, enableText, 10, 8, 200);
  t.Label(ids.idPortLabel, "寻呼机端口:", 10, 27, 110);
  combo = t.Combo(ids.idCombo, 122, 25, 70);
  t.Group(ids.idGroup, "报警接收人列表", 7, 44, 271, 146);
  m_list = t.List(m_layout.idList, 14, 57, 257, 106);
  t.Button(m_layout.idModify, "修改", 14, 169);
  t.Button(m_layout.idDelete, "删除", 117, 169);
  t.Button(m_layout.idAdd, "增加", 221, 169);
  ConnectList();
  connect(enable, &QCheckBox::clicked, this, [this] { OnCheckEnable(); });
}

void CReceiverPage::TranslatePortPage(const PortPageIds& ids) {
  SetCtrlText(this, ids.idEnable, ids.enableKey);
  SetCtrlText(this, ids.idPortLabel, "Pager port connected to:");
  SetCtrlText(this, ids.idGroup, "List of the warning receiver");
  SetCtrlText(this, m_layout.idAdd, "Add");
  SetCtrlText(this, m_layout.idModify, "Modify");
  SetCtrlText(this, m_layout.idDelete, "Delete");
}

namespace {
const CReceiverPage::PortPageIds kPagerIds = {CPagerPage::IDD, CPagerPage::IDC_CHECK_ENABLE, CPagerPage::IDC_STATIC_PORT,
                                              CPagerPage::IDC_COMBO_COM, CPagerPage::IDC_GROUP_LIST,
                                              "Enable BP Call Warning"};
const CReceiverPage::PortPageIds kVoiceIds = {CVoicePage::IDD, CVoicePage::IDC_CHECK_ENABLE, CVoicePage::IDC_STATIC_PORT,
                                              CVoicePage::IDC_COMBO_COM, CVoicePage::IDC_GROUP_LIST,
                                              "Enable Voice Call Warning"};
}  // namespace

CPagerPage::CPagerPage(QWidget* pParent)
    : CReceiverPage({4, "Pager number:", "Pager Number", {100, 100, 150}, IDC_LIST, IDC_BUTTON_ADD,
                     IDC_BUTTON_MODIFY, IDC_BUTTON_DELETE, IDC_CHECK_ENABLE},
                    pParent) {
  BuildPortPage(kPagerIds, "允许寻呼报警", m_enable, m_com);
  connect(m_com, &QComboBox::activated, this, [this] { OnSelchangeCom(); });
}

BOOL CPagerPage::OnInitDialog() {
  TranslatePortPage(kPagerIds);
  RefreshComList();
  LoadReceivers();
  return TRUE;
}

bool CPagerPage::UpdateData(bool save) {
  if (save)
    m_bEnable = m_enable->isChecked() ? 1 : 0;
  else
    m_enable->setChecked(m_bEnable != 0);
  return true;
}

void CPagerPage::UpdateControls() {
  m_com->setEnabled(m_bEnable != 0);
  EnableList(m_bEnable != 0);
}

void CPagerPage::RefreshComList() { FillComList(m_com, g_nGsmComInUse, m_nCom); }

void CPagerPage::OnCheckEnable() {
  UpdateData(true);
  UpdateControls();
  g_nBpComInUse = m_bEnable ? m_nCom : 0;
}

void CPagerPage::OnSelchangeCom() {
  if (m_com->currentIndex() < 0) return;
  m_nCom = m_com->currentData().toInt();
  g_nBpComInUse = m_bEnable ? m_nCom : 0;
}

// ---------------------------------------------------------------- SMS

CSmsPage::CSmsPage(QWidget* pParent)
    : CReceiverPage({5, "Telephone number:", "Telephone Number", {90, 100, 150}, IDC_LIST, IDC_BUTTON_ADD,
                     IDC_BUTTON_MODIFY, IDC_BUTTON_DELETE, IDC_CHECK_ENABLE},
                    pParent) {
  setObjectName(QString::number(IDD));
  CTemplate t(this);
  t.Size(296, 209);
  m_enable = t.Check(IDC_CHECK_ENABLE, "Enable SMS warning", 10, 5, 200);
  t.Group(0, "", 7, 17, 141, 94);
  t.Group(0, "", 151, 17, 138, 94);
  m_gsm = t.Radio(IDC_RADIO_GSM, "Send SMS by GSM Modem:", 13, 24, 130);
  m_gateway = t.Radio(IDC_RADIO_GATEWAY, "By internet SMS service provider", 157, 24, 130);
  t.Label(0, "GSM MODEM connected to:", 13, 42, 70, 16)->setWordWrap(true);
  m_com = t.Combo(IDC_COMBO_COM, 86, 42, 56);
  t.Label(0, "Baud Rate:", 13, 62, 70);
  m_baud = t.Edit(IDC_EDIT_BAUD, 86, 60, 56);
  m_default = t.Check(IDC_CHECK_DEFAULT, "The default must be used", 13, 77, 130);
  t.Label(0, "SMS Center:", 13, 95, 70);
  m_center = t.Edit(IDC_EDIT_SMSCENTER, 86, 93, 56);
  t.Label(0, "SMS Getway:", 157, 44, 46);
  m_host = t.Edit(IDC_EDIT_GATEWAY, 205, 42, 78);
  t.Label(0, "User Name:", 157, 60, 46);
  m_user = t.Edit(IDC_EDIT_USER, 205, 58, 78);
  t.Label(0, "Password:", 157, 76, 46);
  m_pass = t.Edit(IDC_EDIT_PASS, 205, 74, 78);
  m_pass->setEchoMode(QLineEdit::Password);
  m_pass->setMaxLength(kMaxPassword);
  m_url = t.Check(IDC_CHECK_URL, "URL:", 157, 93, 40);
  m_ext = t.Edit(IDC_EDIT_EXT, 199, 92, 84);
  t.Group(0, "List of the warning receiver", 7, 114, 282, 90);
  m_list = t.List(IDC_LIST, 14, 126, 268, 54);
  t.Button(IDC_BUTTON_MODIFY, "Modify", 14, 185);
  t.Button(IDC_BUTTON_DELETE, "Delete", 123, 185);
  t.Button(IDC_BUTTON_ADD, "Add", 232, 185);
  ConnectList();
  connect(m_enable, &QCheckBox::clicked, this, [this] { OnCheckEnable(); });
  connect(m_gsm, &QRadioButton::clicked, this, [this] { OnRadioGsm(); });
  connect(m_gateway, &QRadioButton::clicked, this, [this] { OnRadioGateway(); });
  connect(m_url, &QCheckBox::clicked, this, [this] { EnableControls(); });
  connect(m_default, &QCheckBox::clicked, this, [this] { EnableControls(); });
  connect(m_com, &QComboBox::activated, this, [this] { OnSelchangeCom(); });
}

BOOL CSmsPage::OnInitDialog() {
  TranslateWindow(this);
  RefreshComList();
  LoadReceivers();
  UpdateData(false);
  return TRUE;
}

bool CSmsPage::UpdateData(bool save) {
  if (!save) {
    m_enable->setChecked(m_bEnable != 0);
    m_center->setText(Q(m_strSmsCenter));
    m_baud->setText(QString::number(m_nBaud));
    m_pass->setText(Q(m_strLoginPass));
    m_user->setText(Q(m_strLoginUser));
    m_host->setText(Q(m_strGateWay));
    m_ext->setText(Q(m_strLoginExt));
    return true;
  }
  m_bEnable = m_enable->isChecked() ? 1 : 0;
  m_strSmsCenter = S(m_center->text());
  m_strLoginPass = S(m_pass->text());
  m_strLoginUser = S(m_user->text());
  m_strGateWay = S(m_host->text());
  m_strLoginExt = S(m_ext->text());
  return vxgui::ExchangeInt(m_baud, m_nBaud);
}

void CSmsPage::EnableControls() {
  const bool on = m_bEnable != 0;
  EnableList(on);
  m_gsm->setEnabled(on);
  m_gateway->setEnabled(on);
  const bool g = m_gsm->isChecked();
  m_com->setEnabled(on && g);
  m_baud->setEnabled(on && g);
  m_default->setEnabled(on && g);
  m_center->setEnabled(on && g && !m_default->isChecked());
  m_host->setEnabled(on && !g);
  m_user->setEnabled(on && !g);
  m_pass->setEnabled(on && !g);
  m_url->setEnabled(on && !g);
  m_ext->setEnabled(on && !g && m_url->isChecked());
}

void CSmsPage::ApplyFlags() {
  m_gsm->setChecked(m_nByGSM == 0);
  m_gateway->setChecked(m_nByGSM != 0);
  m_url->setChecked(m_bIsURL != 0);
  m_default->setChecked(m_bIsDefaul != 0);
  EnableControls();
  UpdateData(false);
}

bool CSmsPage::ReadFlags() {
  const bool ok = UpdateData(true);
  m_bIsURL = m_url->isChecked() ? 1 : 0;
  m_bIsDefaul = m_default->isChecked() ? 1 : 0;
  if (m_bIsDefaul) m_strSmsCenter.clear();
  return ok;
}

void CSmsPage::RefreshComList() { FillComList(m_com, g_nBpComInUse, m_nCom); }

void CSmsPage::OnCheckEnable() {
  m_bEnable = m_enable->isChecked() ? 1 : 0;
  g_nGsmComInUse = (!m_bEnable || m_nByGSM == 1) ? 0 : m_nCom;
  EnableControls();
}

void CSmsPage::OnRadioGsm() {
  m_nByGSM = 0;
  m_gsm->setChecked(true);
  m_gateway->setChecked(false);
  g_nGsmComInUse = m_bEnable ? m_nCom : 0;
  EnableControls();
}

void CSmsPage::OnRadioGateway() {
  m_nByGSM = 1;
  m_gsm->setChecked(false);
  m_gateway->setChecked(true);
  g_nGsmComInUse = 0;
  EnableControls();
}

void CSmsPage::OnSelchangeCom() {
  if (m_com->currentIndex() < 0) return;
  m_nCom = m_com->currentData().toInt();
  g_nGsmComInUse = (!m_bEnable || m_nByGSM == 1) ? 0 : m_nCom;
}

// ---------------------------------------------------------------- e-mail

CEmailPage::CEmailPage(QWidget* pParent)
    : CReceiverPage({6, "E-mail address:", "E-mail address", {110, 150, 160}, IDC_LIST, IDC_BUTTON_ADD,
                     IDC_BUTTON_MODIFY, IDC_BUTTON_DELETE, IDC_CHECK_ENABLE},
                    pParent) {
  setObjectName(QString::number(IDD));
  CTemplate t(this);
  t.Size(294, 206);
  m_enable = t.Check(IDC_CHECK_ENABLE, "允许电子邮件报警", 10, 5, 200);
  t.Group(0, "", 7, 17, 280, 74);
  t.Label(IDC_STATIC_SMTP, "SMTP服务器:", 13, 32, 62);
  m_smtp = t.Edit(IDC_EDIT_SMTP, 76, 30, 76);
  t.Label(IDC_STATIC_MAILBOX, "发送邮箱:", 13, 52, 62, 16)->setWordWrap(true);
  m_mailbox = t.Edit(IDC_EDIT_MAILBOX, 76, 50, 76);
  auto* line = t.Place(new QFrame(this), 0, 157, 24, 2, 62);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  m_confirm = t.Check(IDC_CHECK_CONFIRM, "SMTP身份验证:", 163, 24, 118);
  t.Label(IDC_STATIC_USER, "用户名:", 163, 44, 40);
  m_user = t.Edit(IDC_EDIT_USER, 205, 42, 76);
  t.Label(IDC_STATIC_PASS, "密码:", 163, 62, 40);
  m_pass = t.Edit(IDC_EDIT_PASS, 205, 60, 76);
  m_pass->setEchoMode(QLineEdit::Password);
  m_pass->setMaxLength(kMaxPassword);
  t.Group(IDC_GROUP_LIST, "报警接收人列表", 7, 95, 280, 105);
  m_list = t.List(IDC_LIST, 14, 107, 266, 66);
  t.Button(IDC_BUTTON_MODIFY, "修改", 14, 180);
  t.Button(IDC_BUTTON_DELETE, "删除", 122, 180);
  t.Button(IDC_BUTTON_ADD, "增加", 230, 180);
  ConnectList();
  connect(m_enable, &QCheckBox::clicked, this, [this] { OnCheckEnable(); });
  connect(m_confirm, &QCheckBox::clicked, this, [this] { OnCheckConfirm(); });
}

BOOL CEmailPage::OnInitDialog() {
  static const struct {
    int id;
    const char* key;
  } kTexts[] = {{IDC_CHECK_ENABLE, "Enable E-mail warning"}, {IDC_STATIC_SMTP, "SMTP Server:"},
                {IDC_STATIC_MAILBOX, "Send Email Address:"},  {IDC_CHECK_CONFIRM, "SMTP Authentication:"},
                {IDC_STATIC_USER, "User Name:"},             {IDC_STATIC_PASS, "Password:"},
                {IDC_GROUP_LIST, "List of the warning receiver"}, {IDC_BUTTON_ADD, "Add"},
                {IDC_BUTTON_MODIFY, "Modify"},               {IDC_BUTTON_DELETE, "Delete"}};
  for (const auto& t : kTexts) SetCtrlText(this, t.id, t.key);
  LoadReceivers();
  UpdateData(false);
  return TRUE;
}

bool CEmailPage::UpdateData(bool save) {
  if (!save) {
    m_enable->setChecked(m_bEnable != 0);
    m_confirm->setChecked(m_bConfirm != 0);
    m_smtp->setText(Q(m_strSmtp));
    m_mailbox->setText(Q(m_strSendMailBox));
    m_user->setText(Q(m_strUser));
    m_pass->setText(Q(m_strPass));
    return true;
  }
  m_bEnable = m_enable->isChecked() ? 1 : 0;
  m_bConfirm = m_confirm->isChecked() ? 1 : 0;
  m_strSmtp = S(m_smtp->text());
  m_strSendMailBox = S(m_mailbox->text());
  m_strUser = S(m_user->text());
  m_strPass = S(m_pass->text());
  return true;
}

void CEmailPage::UpdateControls() {
  const bool on = m_bEnable != 0;
  m_smtp->setEnabled(on);
  m_mailbox->setEnabled(on);
  m_confirm->setEnabled(on);
  EnableList(on);
  m_user->setEnabled(on && m_bConfirm);
  m_pass->setEnabled(on && m_bConfirm);
}

void CEmailPage::OnCheckEnable() {
  UpdateData(true);
  UpdateControls();
}

void CEmailPage::OnCheckConfirm() {
  UpdateData(true);
  UpdateControls();
}

void CEmailPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) UpdateData(true);
  CReceiverPage::keyPressEvent(event);
}

// ---------------------------------------------------------------- voice

CVoicePage::CVoicePage(QWidget* pParent)
    : CReceiverPage({7, "Telephone number:", "Telephone Number", {100, 100, 150}, IDC_LIST, IDC_BUTTON_ADD,
                     IDC_BUTTON_MODIFY, IDC_BUTTON_DELETE, IDC_CHECK_ENABLE},
                    pParent) {
  QComboBox* combo = nullptr;
  BuildPortPage(kVoiceIds, "允许语音报警", m_enable, combo);
  // The voice modem's port has no setting: its row stays hidden.
  for (QWidget* w : {static_cast<QWidget*>(combo), Ctrl(this, IDC_STATIC_PORT)}) {
    w->hide();
    w->setEnabled(false);
  }
}

BOOL CVoicePage::OnInitDialog() {
  TranslatePortPage(kVoiceIds);
  LoadReceivers();
  return TRUE;
}

bool CVoicePage::UpdateData(bool save) {
  if (save)
    m_bEnable = m_enable->isChecked() ? 1 : 0;
  else
    m_enable->setChecked(m_bEnable != 0);
  return true;
}

void CVoicePage::UpdateControls() { EnableList(m_bEnable != 0); }

void CVoicePage::OnCheckEnable() {
  UpdateData(true);
  UpdateControls();
}
