#include "RepairMemoDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "VxGUI/Prompt.h"
#include "VxTranslate/VxTranslate.h"

CRepairMemoDlg::CRepairMemoDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  setWindowTitle(QString::fromUtf8("派修信息"));
  m_group = new QGroupBox(this);
  m_group->setObjectName(QString::number(IDC_STATIC_GROUP));
  m_editMemo = new QPlainTextEdit(m_group);
  m_editMemo->setObjectName(QString::number(IDC_EDIT_MEMO));
  m_ok = new QPushButton("OK", this);
  m_ok->setObjectName(QString::number(IDOK));
  m_ok->setDefault(true);
  m_cancel = new QPushButton("Cancel", this);
  m_cancel->setObjectName(QString::number(IDCANCEL));

  auto* inGroup = new QVBoxLayout(m_group);
  inGroup->addWidget(m_editMemo);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_group, 1);
  layout->addLayout(buttons);
  resize(360, 220);

  connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

BOOL CRepairMemoDlg::OnInitDialog() {
  m_bInit = true;
  std::string caption = std::string(GetTranslateText("For device")) + ":" + m_strDevName +
                        GetTranslateText("To send on a modify information");
  setWindowTitle(QString::fromStdString(caption));
  m_ok->setText(QString::fromUtf8(GetTranslateText("OK")));
  m_cancel->setText(QString::fromUtf8(GetTranslateText("Cancel")));
  m_editMemo->setPlainText(QString::fromStdString(m_strMemo));
  return TRUE;
}

void CRepairMemoDlg::OnOK() {
  m_strMemo = m_editMemo->toPlainText().toStdString();
  done(IDOK);
}

int CRepairMemoDlg::exec() {
  if (!m_bInit) OnInitDialog();
  return QDialog::exec();
}
