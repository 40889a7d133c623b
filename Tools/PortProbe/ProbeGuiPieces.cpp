#include "ProbeGuiPieces.h"

#include <arpa/inet.h>

#include <QFontMetrics>
#include <QRegularExpressionValidator>

namespace probe {

CDialogUnits::CDialogUnits(const QFont& font) {
  QFontMetrics fm(font);
  const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  if (width > 0) m_nBaseX = (width / 26 + 1) / 2;
  if (fm.height() > 0) m_nBaseY = fm.height();
}

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QLineEdit(parent) {
  static const QRegularExpression dotted(
      R"(^((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){0,3}(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)?$)");
  setValidator(new QRegularExpressionValidator(dotted, this));
  setAlignment(Qt::AlignCenter);
}

int CIPAddressCtrl::GetAddress(DWORD& address) const {
  address = 0;
  in_addr a {};
  if (inet_pton(AF_INET, text().toStdString().c_str(), &a) != 1) return 0;
  address = ntohl(a.s_addr);
  return 4;
}

void CIPAddressCtrl::SetAddress(DWORD address) {
  in_addr a {};
  a.s_addr = htonl(address);
  char dotted[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, dotted, sizeof dotted);
  setText(dotted);
}

bool CIPAddressCtrl::SetAddressText(const std::string& dotted) {
  in_addr a {};
  if (inet_pton(AF_INET, dotted.c_str(), &a) != 1) {
    clear();
    return false;
  }
  SetAddress(ntohl(a.s_addr));
  return true;
}

std::string CIPAddressCtrl::AddressText() const {
  DWORD address;
  if (GetAddress(address) != 4) return {};
  return text().toStdString();
}

}  // namespace probe
