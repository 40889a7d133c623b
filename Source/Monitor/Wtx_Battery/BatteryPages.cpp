#include "BatteryPages.h"

#include "VxGUI/PPToolTip.h"

namespace WtxBattery {

CBatteryPage::CBatteryPage(QWidget* parent, const char* name) : QWidget(parent) {
  setObjectName(name);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  hide();
}

CPPToolTip::Params TipParams() {
  CPPToolTip::Params tip;
  tip.showDelayMs = 100;
  tip.displayMs = 20000;
  tip.begin = RGB(255, 255, 255);
  tip.middle = RGB(240, 247, 255);
  tip.end = RGB(192, 192, 208);
  tip.border = RGB(192, 192, 208);
  tip.borderWidth = tip.borderHeight = 1;
  return tip;
}

}  // namespace WtxBattery
