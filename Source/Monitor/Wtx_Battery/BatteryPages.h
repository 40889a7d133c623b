// The four pages of the battery window, as the window drives them. Each page is a
// white child of the window, created hidden; ShowPage(5) shows it, ShowPage(0) hides.
#pragma once

#include <QWidget>
#include <string>

#include "PlugCore/Presence.h"
#include "VxGUI/PPToolTip.h"
#include "VxData.h"

class CVxDB;

namespace WtxBattery {

// The watch module of every line of this library.
inline constexpr const char* kModule = "Wtx_Battery.dll";

// The look of the window's and the cells' tips: shown after 100 ms for 20 s, a light
// gradient and a thin grey border.
CPPToolTip::Params TipParams();

class CBatteryPage : public QWidget {
 public:
  explicit CBatteryPage(QWidget* parent, const char* name);
  void ShowPage(int nCmdShow) { setVisible(nCmdShow == 5); }
};

}  // namespace WtxBattery

#include "BatStatusDlg.h"
#include "DevCurveDlg.h"
#include "DevListDlg.h"
#include "DevInfoDlg.h"
