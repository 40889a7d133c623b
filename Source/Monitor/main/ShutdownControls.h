// The controls that the client settings dialog and the server crisis dialog share, with
// the same ids: the shutdown kind, and the three switches with their delays.
#pragma once

#include <QString>

#include "VxPlatform/WinTypes.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QWidget;
namespace vxgui {
class CSpinButtonCtrl;
}

namespace monitor {

// A control named by its template id.
template <class W>
W* Named(int id, W* w) {
  w->setObjectName(QString::number(id));
  return w;
}

// Lays a dialog out again for the texts it got when it opened, growing it to fit them.
void FitTexts(QWidget* dialog);

// The ids of those controls, which both dialogs' templates give.
struct ShutdownControlIds {
  enum : int {
    IDC_CHECK_AC = 1011,
    IDC_CHECK_BAT = 1012,
    IDC_CHECK_UPS = 1013,
    IDC_RADIO_SHUTDOWN = 1014,
    IDC_RADIO_HIBERNATE = 1015,
    IDC_EDIT_AC = 1016,
    IDC_EDIT_BAT = 1017,
    IDC_EDIT_UPS = 1018,
    IDC_SPIN_AC = 1019,
    IDC_SPIN_BAT = 1020,
    IDC_SPIN_UPS = 1021,
    IDC_GROUP_TYPE = 1022,
    IDC_GROUP_POWER = 1024,
    IDC_SECS1 = 1025,
    IDC_SECS2 = 1026,
    IDC_SECS3 = 1027,
  };
};

struct ShutdownControls : ShutdownControlIds {
  QGroupBox* typeBox = nullptr;
  QButtonGroup* type = nullptr;  // ids 0 shut down, 1 hibernate
  QGroupBox* powerBox = nullptr;
  // Mains failure, battery low, UPS turning off.
  QCheckBox* checks[3] = {};
  QLineEdit* edits[3] = {};
  vxgui::CSpinButtonCtrl* spins[3] = {};

  // Builds them as children of `owner`; the caller lays the two boxes out.
  explicit ShutdownControls(QWidget* owner);
  // The translated captions.
  void SetTexts(QWidget* owner);
  // -1 checks neither button.
  void SetType(int kind);
  // Shows the three switches and delays (mains failure, battery low, UPS off) and the kind.
  void Show(const BOOL (&switches)[3], const int (&delays)[3], int kind);
  // The delay edit and arrows of switch i follow that switch (and `enable`).
  void EnableDelay(int i, bool enable = true);
};

}  // namespace monitor
