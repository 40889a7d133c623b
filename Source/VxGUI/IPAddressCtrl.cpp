#include "VxGUI/IPAddressCtrl.h"

#include <arpa/inet.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(0);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  setPalette(pal);
  for (int i = 0; i < 4; ++i) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QString("field%1").arg(i));
    field->setFrame(false);
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(3);
    field->setValidator(new QIntValidator(0, 255, field));
    connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
      // Three digits move on to the next field, as a typed dot does.
      if (text.size() == 3 && i < 3) m_Fields[size_t(i) + 1]->setFocus();
      emit addressChanged();
    });
    m_Fields[size_t(i)] = field;
    row->addWidget(field, 1);
    if (i < 3) {
      auto* dot = new QLabel(".", this);
      dot->setAlignment(Qt::AlignCenter);
      row->addWidget(dot);
    }
  }
}

int CIPAddressCtrl::GetAddress(BYTE& b0, BYTE& b1, BYTE& b2, BYTE& b3) const {
  BYTE* out[4] = {&b0, &b1, &b2, &b3};
  int filled = 0;
  for (int i = 0; i < 4; ++i) {
    QString t = m_Fields[size_t(i)]->text();
    bool ok = false;
    int v = t.toInt(&ok);
    *out[i] = ok && v >= 0 && v <= 255 ? BYTE(v) : 0;
    if (ok && v >= 0 && v <= 255) ++filled;
  }
  return filled;
}

int CIPAddressCtrl::GetAddress(DWORD& address) const {
  BYTE b[4];
  int n = GetAddress(b[0], b[1], b[2], b[3]);
  address = (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | DWORD(b[3]);
  return n;
}

void CIPAddressCtrl::SetAddress(BYTE b0, BYTE b1, BYTE b2, BYTE b3) {
  const BYTE v[4] = {b0, b1, b2, b3};
  for (int i = 0; i < 4; ++i) m_Fields[size_t(i)]->setText(QString::number(v[i]));
  emit addressChanged();
}

void CIPAddressCtrl::SetAddress(DWORD a) { SetAddress(BYTE(a >> 24), BYTE(a >> 16), BYTE(a >> 8), BYTE(a)); }

bool CIPAddressCtrl::SetAddressText(const std::string& dotted) {
  in_addr a{};
  if (inet_pton(AF_INET, dotted.c_str(), &a) != 1) {
    ClearAddress();
    return false;
  }
  SetAddress(DWORD(ntohl(a.s_addr)));
  return true;
}

std::string CIPAddressCtrl::AddressText() const {
  if (IsBlank()) return {};
  BYTE b[4];
  GetAddress(b[0], b[1], b[2], b[3]);
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

void CIPAddressCtrl::ClearAddress() {
  for (auto* f : m_Fields) f->clear();
  emit addressChanged();
}

bool CIPAddressCtrl::IsBlank() const {
  for (auto* f : m_Fields)
    if (!f->text().isEmpty()) return false;
  return true;
}

void CIPAddressCtrl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, isEnabled() ? pal.color(QPalette::Base) : pal.color(QPalette::Button));
    setPalette(pal);
  }
  QWidget::changeEvent(event);
}
