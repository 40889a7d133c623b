// An IPv4 address field: four number fields of 0 to 255. A field left empty makes the
// control blank, which differs from 0.0.0.0.
#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "VxPlatform/WinTypes.h"

class QLineEdit;

class CIPAddressCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CIPAddressCtrl(QWidget* parent = nullptr);

  // Number of fields that hold a value (4 for a full address); the empty ones read 0.
  int GetAddress(BYTE& b0, BYTE& b1, BYTE& b2, BYTE& b3) const;
  // The address in host order (first octet in the high byte), as the Windows control
  // gives it.
  int GetAddress(DWORD& address) const;
  void SetAddress(BYTE b0, BYTE b1, BYTE b2, BYTE b3);
  void SetAddress(DWORD address);
  // A dotted text; anything else blanks the control. False for a text that is not one.
  bool SetAddressText(const std::string& dotted);
  // The dotted text, empty when blank.
  std::string AddressText() const;
  void ClearAddress();
  bool IsBlank() const;
  QLineEdit* Field(int i) const { return m_Fields[size_t(i)]; }

 signals:
  void addressChanged();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  std::array<QLineEdit*, 4> m_Fields{};
};
