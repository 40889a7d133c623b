#include "BatteryPages.h"

namespace WtxBattery {

CBatteryPage::CBatteryPage(QWidget* parent, const char* name) : QWidget(parent) {
  setObjectName(name);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  hide();
}

}  // namespace WtxBattery
