#include "AreaEditDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "DevMgnKit.h"
#include "VxDB.h"
#include "VxGUI/Prompt.h"
#include "VxSettings/WriteTrace.h"

using namespace wtxdevmgn;

CAreaEditDlg::CAreaEditDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  CPlacer t(this);
  setFixedSize(t.Units().X(206), t.Units().Y(82));
  t.Place(new QLabel(QString::fromUtf8("区域名称:"), this), IDC_NAME_LABEL, 10, 12, 48, 8);
  m_name = t.Place(new QLineEdit(this), IDC_NAME, 60, 10, 136, 12);
  t.Place(new QLabel(QString::fromUtf8("备注:"), this), IDC_MEMO_LABEL, 10, 32, 48, 8);
  m_memo = t.Place(new QLineEdit(this), IDC_MEMO, 60, 30, 136, 12);
  auto* ok = t.Place(new QPushButton(QString::fromUtf8("添加"), this), IDOK, 60, 58, 50, 14);
  auto* cancel = t.Place(new QPushButton(QString::fromUtf8("取消"), this), IDCANCEL, 122, 58, 50, 14);
  ok->setDefault(true);
  cancel->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CAreaEditDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !m_bInit) OnInitDialog();
  QDialog::showEvent(event);
}

BOOL CAreaEditDlg::OnInitDialog() {
  m_bInit = true;
  Ctrl<QPushButton>(this, IDCANCEL)->setText(QTr("Cancel"));
  Ctrl<QLabel>(this, IDC_NAME_LABEL)->setText(QTr("Area name:"));
  Ctrl<QLabel>(this, IDC_MEMO_LABEL)->setText(QTr("Remark:"));
  auto* ok = Ctrl<QPushButton>(this, IDOK);
  if (m_nMode == MODE_EDIT) {
    ok->setText(QTr("Save"));
    setWindowTitle(QTr("Modify Area"));
    const std::string sql = "select a_name,a_memo from t_area where a_id=" + std::to_string(m_nAreaID);
    if (!OpenQuery(m_pDB, sql)) {
      WriteTrace(0, "%s---------------->fail\r\n", sql.c_str());
    } else if (m_pDB->GetRecordCount() > 0 && m_pDB->MoveFirst()) {
      m_strName = m_pDB->GetStringValue("a_name");
      m_strMemo = m_pDB->GetStringValue("a_memo");
    }
  } else {
    ok->setText(QTr("Add"));
    setWindowTitle(QTr("Add Area"));
  }
  UpdateData(false);
  return TRUE;
}

void CAreaEditDlg::UpdateData(bool save) {
  if (save) {
    m_strName = S(m_name->text());
    m_strMemo = S(m_memo->text());
  } else {
    m_name->setText(Q(m_strName));
    m_memo->setText(Q(m_strMemo));
  }
}

void CAreaEditDlg::OnOK() {
  UpdateData(true);
  m_bSaved = 0;
  m_strName = Trim(m_strName);
  if (m_strName.empty()) {
    Refuse("The area name can not be vacant!");
    return;
  }
  if (CharCount(m_strName) > kMaxName) {
    RefuseTooLong("Sorry! The area name is too long, Please input again!");
    m_strName.clear();
    m_name->clear();
    return;
  }
  if (!Store()) {
    reject();
    return;
  }
  m_bSaved = 1;
  UpdateData(false);
  accept();
}

bool CAreaEditDlg::Store() {
  if (m_nMode == MODE_EDIT) {
    const char* sql = "update t_area set a_name=?,a_memo=? where a_id=?";
    if (m_pDB && m_pDB->ExecuteSQL(sql, {m_strName, m_strMemo, std::to_string(m_nAreaID)})) return true;
    WriteTrace(0, "ExecuteSQL %s -------------->fail!\r\n", sql);
    return false;
  }
  bool failed = false;
  const int id = FreeAreaNumber(m_pDB, &failed);
  if (!id || !InsertArea(m_pDB, id, m_strName, m_strMemo, true)) return false;
  m_nAreaID = id;
  return true;
}
