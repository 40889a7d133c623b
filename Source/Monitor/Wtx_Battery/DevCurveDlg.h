// View 2 of the battery window: a running chart of the selected group's total voltage
// (trace 0, red, 0..1000) and total current (trace 1, cyan, -20..100), one point per
// trace a second while the page is visible.
#pragma once

#include <QTimer>
#include <functional>
#include <mutex>
#include <string>

#include "BatteryPages.h"

class CStrip;
class QLabel;

namespace WtxBattery {

struct CurveClock {
  // The time label, "13:05:09"; empty: the local time.
  std::function<std::string()> timeText;
  // No timer of its own: the caller runs OnTimerTick.
  bool manualTicks = false;
};

class CDevCurveDlg : public CBatteryPage {
 public:
  CDevCurveDlg(QWidget* parent, const plugcore::CScaleTable* scales, CurveClock clock = {});
  ~CDevCurveDlg() override;

  void SetDevice(int nUserID, int nDevID, int nUnused, const DWORD* pParamBits);
  void SelectGroup(int nGroup);
  void SetData(int nParamID, const CVxkData& data);
  // One second: a point per trace, only while the page is visible.
  void OnTimerTick();
  float GetAdjustK(int p) const { return m_scales ? m_scales->Factor(p) : 1.0f; }

  CStrip* Chart() const { return m_pChart; }
  float Total(int trace) const { return trace == 0 ? m_fVoltage : m_fCurrent; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void InitChart();
  void ResetChart();
  void StoreTotal(int p, const CVxkData& data);
  void PlotTrace(int t);
  std::string TimeText() const;
  void LayOut();

  const plugcore::CScaleTable* m_scales;
  CurveClock m_clock;
  const DWORD* m_pParamBits = nullptr;
  CStrip* m_pChart = nullptr;
  QLabel* m_caption[3] = {};  // 1127, 3008, 3010
  QTimer m_timer;
  std::mutex m_lock;
  int m_nLabelCount = 0;
  bool m_bFirstLabel = true;
  float m_fVoltage = 0, m_fCurrent = 0;
  int m_nGroup = 0;
};

}  // namespace WtxBattery
