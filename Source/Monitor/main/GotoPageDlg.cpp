#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>

#include "PrintPreviewDlg.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "VxTranslate/TranslateWindow.h"

namespace {

// A whole number with blanks around it; nothing for any other text.
std::optional<int> TypedNumber(const QString& text) {
  std::string s = text.trimmed().toStdString();
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

CGotoPageDlg::CGotoPageDlg(QWidget* pParent) : QDialog(pParent) {
  setObjectName(QString::number(IDD));
  setWindowTitle("Go to page");
  auto* label = new QLabel("Page:", this);
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(QString::number(IDC_PAGE));
  m_edit->setFixedWidth(90);
  m_spin = new vxgui::CSpinButtonCtrl(this);
  m_spin->setObjectName(QString::number(IDC_SPIN));
  m_spin->SetBuddy(m_edit);
  m_ok = new QPushButton("OK", this);
  m_ok->setObjectName(QString::number(IDOK));
  m_ok->setDefault(true);
  m_cancel = new QPushButton("Cancel", this);
  m_cancel->setObjectName(QString::number(IDC_CANCEL));
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(m_edit);
  row->addWidget(m_spin);
  row->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(row);
  top->addLayout(buttons);
  connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { done(0); });
  connect(m_edit, &QLineEdit::editingFinished, this, [this] { ClampEdit(); });
}

void CGotoPageDlg::OnInitDialog() {
  m_spin->SetRange(1, m_nPages);
  m_spin->SetPos(m_nCurPage);
  m_edit->setText(QString::number(m_nCurPage));
  TranslateWindow(this);
  m_bInit = true;
}

int CGotoPageDlg::exec() {
  if (!m_bInit) OnInitDialog();
  return QDialog::exec();
}

void CGotoPageDlg::ClampEdit() {
  std::optional<int> typed = TypedNumber(m_edit->text());
  if (!typed) return;  // the exchange below names what is wrong
  int page = std::clamp(*typed, 1, std::max(1, m_nPages));
  if (page != *typed) m_edit->setText(QString::number(page));
}

void CGotoPageDlg::accept() {
  ClampEdit();
  int page = m_nSelPage;
  if (!vxgui::ExchangeInt(m_edit, page, 1, 999999)) return;
  m_nSelPage = page;
  QDialog::accept();
}
