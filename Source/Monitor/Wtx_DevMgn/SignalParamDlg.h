// The signal board of a device: two control outputs and four alarm inputs, each used
// or not and named, edited in the device dialog's signal set.
#pragma once

#include <QDialog>
#include <array>

#include "MonitorRecords.h"
#include "VxPlatform/WinTypes.h"

class QCheckBox;
class QLineEdit;

class CSignalParamDlg : public QDialog {
 public:
  enum : int {
    IDD = 13012,
    IDC_OUTPUT1 = 13030,  // 13030, 13031: control outputs
    IDC_OUTPUT_NAME1 = 13032,
    IDC_INPUT1 = 13034,  // 13034 .. 13037: alarm inputs
    IDC_INPUT_NAME1 = 13038,
    IDS_ALARM = 32785,
    IDS_NATURAL = 32786,
  };
  static constexpr int kFirstInputParam = 36736;

  explicit CSignalParamDlg(QWidget* pParent = nullptr);

  SignalArray* m_pSignals = nullptr;

  BOOL OnInitDialog();
  void OnCheck();
  void OnOK();

  // Check boxes and name edits: outputs 1, 2, then inputs 1 .. 4.
  QCheckBox* Check(int i) const { return m_checks[size_t(i)]; }
  QLineEdit* Name(int i) const { return m_names[size_t(i)]; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::array<QCheckBox*, 6> m_checks{};
  std::array<QLineEdit*, 6> m_names{};
  bool m_bInit = false;
};
