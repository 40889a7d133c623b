#include "ReceiverDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <cstring>

#include "ConfigKit.h"
#include "VxGUI/Prompt.h"

using namespace wtxconfig;

namespace {

bool OnlyOf(const std::string& s, const char* allowed) {
  for (char c : s)
    if (!(c >= '0' && c <= '9') && !std::strchr(allowed, c)) return false;
  return true;
}

void Refuse(const char* key) { vxgui::MessageBox(Tr(key), Tr("system information").c_str(), MB_ICONEXCLAMATION); }

}  // namespace

CReceiverDlg::CReceiverDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  CTemplate t(this);
  t.Size(229, 133);
  t.Group(0, "", 7, 5, 215, 100);
  t.Label(IDC_STATIC_NAME, "接收人:", 14, 19, 68);
  m_name = t.Edit(IDC_EDIT_NAME, 84, 17, 130);
  t.Label(IDC_STATIC_NUMBER, "号码:", 14, 37, 68);
  m_number = t.Edit(IDC_EDIT_NUMBER, 84, 35, 130);
  t.Label(IDC_STATIC_MEMO, "描述:", 14, 55, 68);
  m_memo = t.Place(new QPlainTextEdit(this), IDC_EDIT_MEMO, 84, 53, 130, 44);
  auto* ok = t.Button(IDOK, "确定", 58, 112);
  auto* cancel = t.Button(IDCANCEL, "取消", 122, 112);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CReceiverDlg::Set(int wt_id, int nMode, const std::string& label, const std::string& name,
                       const std::string& number, const std::string& description) {
  m_nWtId = wt_id;
  m_nMode = nMode;
  m_strLabel = label;
  m_strName = name;
  m_strNumber = number;
  m_strMemo = description;
}

void CReceiverDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !m_bInit) OnInitDialog();
  QDialog::showEvent(event);
}

BOOL CReceiverDlg::OnInitDialog() {
  m_bInit = true;
  SetCtrlText(this, IDC_STATIC_NAME, "Receiver name:");
  SetCtrlText(this, IDC_STATIC_MEMO, "Description:");
  Ctrl<QLabel>(this, IDC_STATIC_NUMBER)->setText(Q(m_strLabel));
  m_name->setEnabled(m_nMode != MODE_MODIFY);
  setWindowTitle(QTr(m_nMode == MODE_MODIFY ? "Modify warning receiver" : "Add warning receiver"));
  SetCtrlText(this, IDOK, "OK");
  SetCtrlText(this, IDCANCEL, "Cancel");
  UpdateData(false);
  return TRUE;
}

bool CReceiverDlg::UpdateData(bool save) {
  if (!save) {
    m_name->setText(Q(m_strName));
    m_number->setText(Q(m_strNumber));
    m_memo->setPlainText(Q(m_strMemo));
    return true;
  }
  m_strName = S(m_name->text());
  m_strNumber = S(m_number->text());
  m_strMemo = S(m_memo->toPlainText());
  return true;
}

const char* CReceiverDlg::CheckNumber() const {
  const bool empty = m_strNumber.empty();
  switch (m_nWtId) {
    case 4:
      if (empty) return "Number cannot be empty!";
      return OnlyOf(m_strNumber, "*#") ? nullptr : "Input value incorrect!";
    case 5:
      if (empty) return "Number cannot be empty!";
      return OnlyOf(m_strNumber, "") ? nullptr : "Input value incorrect!";
    case 6:
      if (empty) return "Number cannot be empty!";
      return m_strNumber.find('@', 1) != std::string::npos ? nullptr : "Input value incorrect!";
    default:
      return nullptr;
  }
}

void CReceiverDlg::OnOK() {
  UpdateData(true);
  m_strName = TrimSpaces(m_strName);
  m_strNumber = TrimSpaces(m_strNumber);
  if (CharCount(m_strName) > kMaxName) {
    Refuse("Sorry! The name is too long, Please input again!");
    m_name->clear();
    return;
  }
  if (CharCount(m_strNumber) > kMaxNumber) {
    Refuse("Sorry! The number is too long, Please input again!");
    m_number->clear();
    return;
  }
  if (const char* refusal = CheckNumber()) {
    Refuse(refusal);
    return;
  }
  accept();
}
