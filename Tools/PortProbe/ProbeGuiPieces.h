// Local stand-ins for two shared GUI pieces of VxGUI that this tool's branch does not
// have yet: the dialog units of a template's font and the IPv4 address field. Their
// interfaces are those of vxgui::CDialogUnits and CIPAddressCtrl, so the window moves
// to the shared ones by its includes and these two names alone.
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QRect>
#include <string>

#include "VxPlatform/WinTypes.h"

namespace probe {

// Units of a quarter of the font's average character width and an eighth of its height.
class CDialogUnits {
 public:
  explicit CDialogUnits(const QFont& font);
  int BaseX() const { return m_nBaseX; }
  int BaseY() const { return m_nBaseY; }
  int X(int dlu) const { return (dlu * m_nBaseX + 2) / 4; }
  int Y(int dlu) const { return (dlu * m_nBaseY + 4) / 8; }
  QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }

 private:
  int m_nBaseX = 6;
  int m_nBaseY = 13;
};

// A dotted IPv4 field; empty is blank, which differs from 0.0.0.0.
class CIPAddressCtrl : public QLineEdit {
 public:
  explicit CIPAddressCtrl(QWidget* parent = nullptr);
  // Number of parts that hold a value (4 for a whole address); host order.
  int GetAddress(DWORD& address) const;
  void SetAddress(DWORD address);
  // False (and blank) for a text that is not a dotted address.
  bool SetAddressText(const std::string& dotted);
  std::string AddressText() const;  // empty when blank
  bool IsBlank() const { return text().isEmpty(); }
};

}  // namespace probe
