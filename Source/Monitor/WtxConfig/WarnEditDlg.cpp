#include "WarnEditDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <cstdlib>

#include "ConfigKit.h"
#include "VxDB.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "VxSettings/WriteTrace.h"
#include "VxTranslate/TranslateWindow.h"

using namespace wtxconfig;

namespace {

bool Digits(const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; }

// A digits-only text as a number; empty is 0, too many digits the largest int.
int Number(const std::string& s) {
  long long v = 0;
  for (char c : s) {
    v = v * 10 + (c - '0');
    if (v > 2147483647LL) return 2147483647;
  }
  return static_cast<int>(v);
}

}  // namespace

CWarnEditDlg::CWarnEditDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  CTemplate t(this);
  t.Size(312, 199);
  t.Group(IDC_GROUP, "基本信息", 7, 4, 298, 170);
  t.Label(IDC_STATIC_NAME, "事件名称", 14, 18, 50);
  m_name = t.Edit(IDC_EDIT_NAME, 66, 16, 110);
  m_name->setReadOnly(true);
  t.Label(IDC_STATIC_CODE, "报警代码(BP):", 182, 18, 62);
  m_code = t.Edit(IDC_EDIT_CODE, 246, 16, 52);
  m_enable = t.Check(IDC_CHECK_ENABLE, "报警时发出警告", 14, 31, 280);
  m_repeat = t.Check(IDC_CHECK_REPEAT, "连续报警直到报警被取消或确认", 24, 43, 274);
  t.Label(IDC_STATIC_TIMES, "报警次数", 24, 58, 50);
  m_times = t.Edit(IDC_EDIT_TIMES, 76, 56, 40);
  m_spinTimes = t.Place(new vxgui::CSpinButtonCtrl(this), IDC_SPIN_TIMES, 116, 56, 10, 12);
  t.Label(IDC_STATIC_INTERVAL, "报警间隔", 136, 58, 60);
  m_interval = t.Edit(IDC_EDIT_INTERVAL, 198, 56, 40);
  m_spinInterval = t.Place(new vxgui::CSpinButtonCtrl(this), IDC_SPIN_INTERVAL, 238, 56, 10, 12);
  t.Label(IDC_STATIC_MINUTES, "分钟", 252, 58, 46);
  m_spinTimes->SetBuddy(m_times);
  m_spinInterval->SetBuddy(m_interval);
  t.Label(IDC_STATIC_LEVEL, "报警级别", 24, 73, 50);
  m_level = t.Combo(IDC_COMBO_LEVEL, 76, 71, 100);
  m_program = t.Check(IDC_CHECK_PROGRAM, "报警时执行外部程序:", 24, 86, 270);
  m_path = t.Edit(IDC_EDIT_PROPATH, 34, 98, 208);
  t.Button(IDC_BUTTON_OPEN, "打开...", 248, 97);
  m_cancel = t.Check(IDC_CHECK_CANCEL, "报警取消时发出警告", 14, 114, 280);
  t.Label(IDC_STATIC_CANCELCODE, "取消报警代码(BP):", 24, 129, 80);
  m_cancelCode = t.Edit(IDC_EDIT_CANCELCODE, 106, 127, 52);
  m_cancelProgram = t.Check(IDC_CHECK_CANCELPROGRAM, "报警取消时执行外部程序:", 24, 142, 270);
  m_path2 = t.Edit(IDC_EDIT_PROPATH2, 34, 155, 208);
  t.Button(IDC_BUTTON_OPEN2, "打开...", 248, 154);
  auto* ok = t.Button(IDOK, "确定", 192, 180);
  auto* cancel = t.Button(IDCANCEL, "取消", 255, 180);
  ok->setDefault(true);

  connect(m_enable, &QCheckBox::clicked, this, [this] { OnCheckEnable(); });
  connect(m_program, &QCheckBox::clicked, this, [this] { OnCheckProgram(); });
  connect(m_cancel, &QCheckBox::clicked, this, [this] { OnCheckCancel(); });
  connect(m_cancelProgram, &QCheckBox::clicked, this, [this] { OnCheckCancelProgram(); });
  connect(m_repeat, &QCheckBox::clicked, this, [this] { OnCheckRepeat(); });
  connect(m_level, &QComboBox::activated, this, [this] { OnSelchangeLevel(); });
  connect(Ctrl<QPushButton>(this, IDC_BUTTON_OPEN), &QPushButton::clicked, this,
          [this] { OnOpen(IDC_EDIT_PROPATH); });
  connect(Ctrl<QPushButton>(this, IDC_BUTTON_OPEN2), &QPushButton::clicked, this,
          [this] { OnOpen(IDC_EDIT_PROPATH2); });
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CWarnEditDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !m_bInit) OnInitDialog();
  QDialog::showEvent(event);
}

BOOL CWarnEditDlg::OnInitDialog() {
  m_bInit = true;
  m_spinTimes->SetRange(1, 1000);
  m_spinInterval->SetRange(1, 1000);
  setWindowTitle(QTr("Modify User Warning"));
  static const struct {
    int id;
    const char* key;
  } kTexts[] = {{IDC_GROUP, "Basic information"},
                {IDC_STATIC_NAME, "Event name"},
                {IDC_STATIC_CODE, "Alarm code (BP):"},
                {IDC_CHECK_ENABLE, "Enable warning when alarmed"},
                {IDC_STATIC_TIMES, "Alarm times"},
                {IDC_CHECK_REPEAT, "continuous alarm until the alarm had been canceled or affirmed"},
                {IDC_STATIC_INTERVAL, "alarm interval"},
                {IDC_STATIC_MINUTES, "minutes"},
                {IDC_STATIC_LEVEL, "Alarm Level"},
                {IDC_CHECK_PROGRAM, "Execute external program when alarmed:"},
                {IDC_BUTTON_OPEN, "Open..."},
                {IDC_BUTTON_OPEN2, "Open..."},
                {IDOK, "OK"},
                {IDCANCEL, "Cancel"},
                {IDC_CHECK_CANCEL, "Give me some warning when alarm cancelled"},
                {IDC_STATIC_CANCELCODE, "Cancel alarm code (BP):"},
                {IDC_CHECK_CANCELPROGRAM, "Executing exterior program when cancelled alarm:"}};
  for (const auto& t : kTexts) SetCtrlText(this, t.id, t.key);

  m_level->clear();
  if (OpenRows(m_pDB, "select wcl_id,wcl_name from t_warnclass order by wcl_id"))
    for (; !m_pDB->IsEof(); m_pDB->MoveNext())
      m_level->addItem(QString::fromUtf8(m_pDB->GetStringValue("wcl_name")), m_pDB->GetIntValue("wcl_id"));
  const int at = m_level->findData(m_nLevel);
  m_level->setCurrentIndex(at >= 0 ? at : (m_level->count() ? 0 : -1));

  m_bProgram = (m_nFlags >> 1) & 1;
  m_bCancelProgram = (m_nFlags >> 2) & 1;
  m_bRepeat = m_nTimes == 0 ? 1 : 0;
  m_bCancelAllowed = (m_nFlags & 1) ? 0 : 1;
  m_strTimes = std::to_string(m_nTimes);
  m_strCancelCode = std::to_string(m_nCancelCode);
  m_strInterval = std::to_string(m_nInterval);
  UpdateData(false);
  OnCheckProgram();
  OnCheckCancelProgram();
  OnCheckCancel();
  OnCheckEnable();
  OnCheckRepeat();
  if (m_nFlags & 1)
    for (int id : {IDC_CHECK_CANCEL, IDC_STATIC_CANCELCODE, IDC_EDIT_CANCELCODE, IDC_CHECK_CANCELPROGRAM,
                   IDC_EDIT_PROPATH2, IDC_BUTTON_OPEN2})
      EnableCtrl(this, id, false);
  return TRUE;
}

bool CWarnEditDlg::UpdateData(bool save) {
  QCheckBox* checks[] = {m_enable, m_program, m_cancelProgram, m_cancel, m_repeat};
  int* flags[] = {&m_bEnable, &m_bProgram, &m_bCancelProgram, &m_bCancel, &m_bRepeat};
  QLineEdit* edits[] = {m_name, m_path, m_path2, m_interval, m_cancelCode, m_times};
  std::string* texts[] = {&m_strName, &m_strProPath, &m_strProPath2, &m_strInterval, &m_strCancelCode, &m_strTimes};
  if (!save) {
    for (int i = 0; i < 5; ++i) checks[i]->setChecked(*flags[i] != 0);
    for (int i = 0; i < 6; ++i) edits[i]->setText(Q(*texts[i]));
    m_code->setText(QString::number(m_nAlarmCode));
    return true;
  }
  for (int i = 0; i < 5; ++i) *flags[i] = checks[i]->isChecked() ? 1 : 0;
  for (int i = 0; i < 6; ++i) *texts[i] = S(edits[i]->text());
  return vxgui::ExchangeInt(m_code, m_nAlarmCode);
}

void CWarnEditDlg::OnCheckEnable() {
  m_bEnable = m_enable->isChecked();
  m_bRepeat = m_repeat->isChecked();
  m_bProgram = m_program->isChecked();
  m_repeat->setEnabled(m_bEnable);
  m_program->setEnabled(m_bEnable);
  m_level->setEnabled(m_bEnable);
  m_path->setEnabled(m_bEnable && m_bProgram);
  EnableCtrl(this, IDC_BUTTON_OPEN, m_bEnable && m_bProgram);
  m_interval->setEnabled(m_bEnable);
  m_spinInterval->setEnabled(m_bEnable);
  m_times->setEnabled(m_bEnable && !m_bRepeat);
  m_spinTimes->setEnabled(m_bEnable && !m_bRepeat);
}

void CWarnEditDlg::OnCheckProgram() {
  m_bEnable = m_enable->isChecked();
  m_bProgram = m_program->isChecked();
  m_path->setEnabled(m_bEnable && m_bProgram);
  EnableCtrl(this, IDC_BUTTON_OPEN, m_bEnable && m_bProgram);
}

void CWarnEditDlg::OnCheckCancel() {
  m_bCancel = m_cancel->isChecked();
  const bool on = m_bCancel && m_bCancelAllowed;
  m_cancelCode->setEnabled(on);
  m_cancelProgram->setEnabled(on);
  OnCheckCancelProgram();
}

void CWarnEditDlg::OnCheckCancelProgram() {
  m_bCancel = m_cancel->isChecked();
  m_bCancelProgram = m_cancelProgram->isChecked();
  const bool on = m_bCancelProgram && m_bCancel && m_bCancelAllowed;
  m_path2->setEnabled(on);
  EnableCtrl(this, IDC_BUTTON_OPEN2, on);
}

void CWarnEditDlg::OnCheckRepeat() {
  m_bEnable = m_enable->isChecked();
  m_bRepeat = m_repeat->isChecked();
  m_times->setEnabled(m_bEnable && !m_bRepeat);
  m_spinTimes->setEnabled(m_bEnable && !m_bRepeat);
}

void CWarnEditDlg::OnSelchangeLevel() {
  if (m_level->currentIndex() < 0) return;
  const int level = m_level->currentData().toInt();
  if (level == m_nLevel) return;
  m_nLevel = level;
  vxgui::MessageBox(Tr("Attention:The alarm level modification will be activated after restarting the system!"),
                    Tr("System information").c_str(), MB_ICONINFORMATION);
}

void CWarnEditDlg::OnOpen(int idPath) {
  QLineEdit* edit = idPath == IDC_EDIT_PROPATH ? m_path : m_path2;
  // Programs here have no extension to filter by.
  auto file = vxgui::CPrompt::Current().OpenFileName(Tr("Open"), S(edit->text()), "All Files (*)");
  if (file) edit->setText(Q(*file));
}

void CWarnEditDlg::OnOK() {
  if (!UpdateData(true)) return;
  m_strTimes = TrimSpaces(m_strTimes);
  m_strCancelCode = TrimSpaces(m_strCancelCode);
  m_strInterval = TrimSpaces(m_strInterval);
  if (m_bEnable) {
    if (!m_bRepeat && !Digits(m_strTimes)) {
      vxgui::MessageBox(Tr("Alarm times,format of the input is error!"));
      return;
    }
    if (!Digits(m_strInterval)) {
      vxgui::MessageBox(Tr("alarm interval,format of the input is error!"));
      return;
    }
    if (m_bCancel && !Digits(m_strCancelCode)) {
      vxgui::MessageBox(Tr("Cancel alarm code,format of the input is error!"));
      return;
    }
  }
  // Texts that were not examined count only when they are numbers.
  m_nTimes = Digits(m_strTimes) ? Number(m_strTimes) : 0;
  m_nInterval = Digits(m_strInterval) ? Number(m_strInterval) : 0;
  m_nCancelCode = Digits(m_strCancelCode) ? Number(m_strCancelCode) : 0;
  accept();
}

// ---------------------------------------------------------------- environment texts

CEnviWarnDescDlg::CEnviWarnDescDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  CTemplate t(this);
  t.Size(247, 129);
  setWindowTitle("Modify description of environment warn");
  t.Label(0, "Event name:", 7, 10, 118);
  m_name = t.Edit(IDC_EDIT_NAME, 127, 8, 113);
  t.Label(0, "Description when alarm:", 7, 28, 118);
  m_warn = t.Edit(IDC_EDIT_WARN, 127, 26, 113);
  t.Label(0, "Description when cancelled alarm:", 7, 46, 118);
  m_cancel = t.Edit(IDC_EDIT_CANCEL, 127, 44, 113);
  t.Label(0, "Attention:The alarm description modification will be activated after restarting the system!", 7, 64,
          233, 28)
      ->setWordWrap(true);
  auto* ok = t.Button(IDOK, "OK", 128, 108);
  auto* cancel = t.Button(IDCANCEL, "Cancel", 190, 108);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CEnviWarnDescDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !m_bInit) OnInitDialog();
  QDialog::showEvent(event);
}

BOOL CEnviWarnDescDlg::OnInitDialog() {
  m_bInit = true;
  TranslateWindow(this);
  if (!m_pDB) return FALSE;
  char sql[160];
  std::snprintf(sql, sizeof sql, "select p_fielddesc, p_id from t_param where p_id = %d and ab_t_id=1", kParam);
  if (!m_pDB->Open(sql)) {
    WriteTrace(0, "Open t_ambrel Fail!,SQL:%s", sql);
    return FALSE;
  }
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) m_strName = m_pDB->GetStringValue("p_fielddesc");
  std::snprintf(sql, sizeof sql, "select wd_name, wd_cancelname from t_warndefine where wd_id = %d and ab_t_id=1",
                kDefine);
  if (!m_pDB->Open(sql)) {
    WriteTrace(0, "Open t_ambrel Fail!,SQL:%s", sql);
    return FALSE;
  }
  for (m_pDB->MoveFirst(); !m_pDB->IsEof(); m_pDB->MoveNext()) {
    m_strWarn = m_pDB->GetStringValue("wd_name");
    m_strCancel = m_pDB->GetStringValue("wd_cancelname");
  }
  UpdateData(false);
  return TRUE;
}

bool CEnviWarnDescDlg::UpdateData(bool save) {
  if (!save) {
    m_name->setText(Q(m_strName));
    m_warn->setText(Q(m_strWarn));
    m_cancel->setText(Q(m_strCancel));
    return true;
  }
  m_strName = S(m_name->text());
  m_strWarn = S(m_warn->text());
  m_strCancel = S(m_cancel->text());
  return true;
}

void CEnviWarnDescDlg::OnOK() {
  UpdateData(true);
  if (!m_pDB) return;
  const std::string types = " and (ab_t_id=1 or ab_t_id=10)";
  const std::string p = std::to_string(kParam), d = std::to_string(kDefine);
  const struct {
    std::string sql;
    std::vector<std::string> values;
  } steps[] = {
      {"update t_param set p_fielddesc=? where p_id=" + p + types, {m_strName}},
      {"update t_status set s_name=? where p_id=" + p + " and s_value1=1" + types, {m_strWarn}},
      {"update t_status set s_name=? where p_id=" + p + " and s_value1=0" + types, {m_strCancel}},
      {"update t_warndefine set wd_name=?,wd_warncontent=?,wd_cancelname=?,wd_warncontent2=? where wd_id=" + d + types,
       {m_strWarn, m_strWarn, m_strCancel, m_strCancel}},
  };
  for (const auto& step : steps)
    if (!m_pDB->ExecuteSQL(step.sql.c_str(), step.values)) {
      ReportSqlFailure(step.sql);
      return;
    }
  accept();
}
