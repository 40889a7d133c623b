#include "LoginDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

#include "MonitorResources.h"
#include "ShutdownControls.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxEncrypt/VxEncrypt.h"
#include "VxGUI/Prompt.h"
#include "VxSettings/CommonUtil.h"
#include "VxTranslate/VxTranslate.h"

namespace {

constexpr const char* kModule = "WattloreSE.exe";
constexpr const char* kMasked = "***";

std::string Tr(const char* text) { return GetTranslateText(text); }
QString QTr(const char* text) { return QString::fromStdString(Tr(text)); }

int CharCount(const QLineEdit* edit) { return static_cast<int>(edit->text().toStdU32String().size()); }

void Exclaim(const char* text) {
  vxgui::MessageBox(Tr(text), Tr("system information").c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// One statement around a digest, and the same statement as boxes and logs may show it.
struct DigestStatement {
  std::string sql, shown;
};

QPushButton* Button(QDialogButtonBox* box, int id, QDialogButtonBox::ButtonRole role) {
  auto* b = box->addButton(QString(), role);
  b->setObjectName(QString::number(id));
  return b;
}

QLineEdit* PasswordEdit(QWidget* parent, int id) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::number(id));
  e->setEchoMode(QLineEdit::Password);
  e->setMaxLength(64);
  return e;
}

}  // namespace

std::string EncodePassword(const std::string& password) {
  BYTE buffer[64] = {};
  std::memcpy(buffer, password.data(), password.size() < sizeof buffer ? password.size() : sizeof buffer);
  CVxEncrypt md5;
  BYTE digest[16];
  if (!md5.MD5Data(buffer, sizeof buffer, digest, sizeof digest)) return {};
  const char* text = md5.FormatResult();
  return text ? text : "";
}

// ---------------------------------------------------------------------------------

CLoginDlg::CLoginDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  auto* group = new QGroupBox(this);
  group->setObjectName(QString::number(IDC_GROUP));
  auto* icon = new QLabel(group);
  icon->setPixmap(monitor::MainIcon().pixmap(32, 32));
  auto* label = new QLabel(group);
  label->setObjectName(QString::number(IDC_STATIC_PWD));
  m_edit = PasswordEdit(group, IDC_PASSWORD);
  m_edit->setMinimumWidth(180);
  auto* row = new QHBoxLayout(group);
  row->addWidget(icon);
  row->addSpacing(8);
  row->addWidget(label);
  row->addWidget(m_edit, 1);

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = Button(buttons, IDOK, QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  auto* cancel = Button(buttons, IDCANCEL, QDialogButtonBox::RejectRole);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(buttons);
  OnInitDialog();
}

void CLoginDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) OnInitDialog();
  QDialog::showEvent(event);
}

void CLoginDlg::OnInitDialog() {
  setWindowTitle(QTr("Loging in"));
  findChild<QLabel*>(QString::number(IDC_STATIC_PWD))->setText(QTr("Password:"));
  findChild<QPushButton*>(QString::number(IDOK))->setText(QTr("OK"));
  findChild<QPushButton*>(QString::number(IDCANCEL))->setText(QTr("Cancel"));
  m_nTryCount = 0;
  m_edit->setFocus();
  monitor::FitTexts(this);
}

void CLoginDlg::OnOK() {
  if (CharCount(m_edit) > kMaxPasswordChars) {
    Exclaim("Sorry! The password is too long, Please input again!");
    m_edit->clear();
    return;
  }
  std::string password = m_edit->text().toStdString();
  const char* format = "select u_id  from t_user where u_name='%s' and u_password='%s'";
  auto build = [&](const std::string& digest) {
    char sql[512];
    std::snprintf(sql, sizeof sql, format, m_pDB ? m_pDB->EscapeString("admin").c_str() : "admin",
                  m_pDB ? m_pDB->EscapeString(digest).c_str() : digest.c_str());
    return std::string(sql);
  };
  DigestStatement st{build(EncodePassword(password)), build(kMasked)};
  if (!m_pDB || !m_pDB->Open(st.sql.c_str(), VX_SQL_SECRET)) {
    char text[600];
    std::snprintf(text, sizeof text, "m_pDB->Open(%s)--->Fail!", st.shown.c_str());
    vxgui::MessageBox(text);
    return;
  }
  if (!m_pDB->IsEof()) {
    m_nUserID = m_pDB->GetIntValue("u_id");
    accept();
    return;
  }
  if (m_nTryCount >= 2) {
    vxgui::MessageBox(Tr("Sorry! You have no right to logging in"));
    reject();
    return;
  }
  vxgui::MessageBox(Tr("Sorry! The password is error! Please input again!"));
  m_edit->clear();
  ++m_nTryCount;
}

// ---------------------------------------------------------------------------------

CModifyPwdDlg::CModifyPwdDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  auto* frame = new QGroupBox(this);
  frame->setObjectName(QString::number(IDC_FRAME));
  auto* grid = new QGridLayout(frame);
  struct {
    int label, edit;
    QLineEdit** member;
  } rows[] = {{IDC_LABEL_OLD, IDC_OLD, &m_old}, {IDC_LABEL_NEW, IDC_NEW, &m_new}, {IDC_LABEL_CONFIRM, IDC_CONFIRM, &m_confirm}};
  int r = 0;
  for (const auto& row : rows) {
    auto* label = new QLabel(frame);
    label->setObjectName(QString::number(row.label));
    *row.member = PasswordEdit(frame, row.edit);
    (*row.member)->setMinimumWidth(180);
    grid->addWidget(label, r, 0);
    grid->addWidget(*row.member, r++, 1);
  }
  auto* buttons = new QDialogButtonBox(this);
  auto* save = Button(buttons, IDOK, QDialogButtonBox::AcceptRole);
  save->setDefault(true);
  auto* cancel = Button(buttons, IDCANCEL, QDialogButtonBox::RejectRole);
  connect(save, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addWidget(buttons);
  OnInitDialog();
}

void CModifyPwdDlg::SetUser(int nUserID, CVxDB* pDB) {
  m_nUserID = nUserID;
  m_pDB = pDB;
}

void CModifyPwdDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) OnInitDialog();
  QDialog::showEvent(event);
}

void CModifyPwdDlg::OnInitDialog() {
  setWindowTitle(QTr("Modify administration password"));
  findChild<QLabel*>(QString::number(IDC_LABEL_OLD))->setText(QTr("Old password:"));
  findChild<QLabel*>(QString::number(IDC_LABEL_NEW))->setText(QTr("New password:"));
  findChild<QLabel*>(QString::number(IDC_LABEL_CONFIRM))->setText(QTr("Confim:"));
  findChild<QPushButton*>(QString::number(IDOK))->setText(QTr("Save"));
  findChild<QPushButton*>(QString::number(IDCANCEL))->setText(QTr("Cancel"));
  monitor::FitTexts(this);
}

void CModifyPwdDlg::OnOK() {
  for (QLineEdit* edit : {m_old, m_new, m_confirm}) {
    if (CharCount(edit) > kMaxPasswordChars) {
      Exclaim("Sorry! The password is too long, Please input again!");
      edit->clear();
      return;
    }
  }
  if (m_new->text() != m_confirm->text()) {
    Exclaim("The new password and the confirmed password differ!");
    return;
  }
  char sql[512], shown[512];
  auto select = [&](char* out, const std::string& digest) {
    std::snprintf(out, 512, "select u_id  from t_user where u_id=%d and u_password='%s' ", m_nUserID,
                  m_pDB ? m_pDB->EscapeString(digest).c_str() : digest.c_str());
  };
  select(sql, EncodePassword(m_old->text().toStdString()));
  select(shown, kMasked);
  if (!m_pDB || !m_pDB->Open(sql, VX_SQL_SECRET)) {
    InitWatch(kModule, WATCH_PROGRESS);
    Watch("open SQL fail:SQL=%s", shown);
    return;
  }
  if (!m_pDB->MoveFirst()) {
    InitWatch(kModule, WATCH_PROGRESS);
    Watch("MoveFirst SQL fail:SQL=%s", shown);
    return;
  }
  if (m_pDB->IsEof()) {
    Exclaim("Sorry! The old password that you input is error!");
    return;
  }
  const char* update = "update t_user set u_password='%s' where u_id=%d";
  std::snprintf(sql, sizeof sql, update, m_pDB->EscapeString(EncodePassword(m_new->text().toStdString())).c_str(),
                m_nUserID);
  std::snprintf(shown, sizeof shown, update, kMasked, m_nUserID);
  if (!m_pDB->ExecuteSQL(sql, VX_SQL_SECRET)) {
    InitWatch(kModule, WATCH_PROGRESS);
    Watch("ExecuteSQL SQL fail:SQL=%s", shown);
    return;
  }
  Exclaim("Congratulations! succeed Revamp password !\r\n Please retain the new password!");
  CCommonUtil().AddSystemLog(m_pDB, 0, m_nUserID, Tr("modify password").c_str());
  accept();
}
