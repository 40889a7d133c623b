// The real-time curve page: a strip chart that scrolls one step a second and plots the
// latest value of each curve the device supplies. Three-phase: input and output
// voltage and load of each phase and one battery quantity; single-phase: input and
// output voltage, battery capacity (from the battery voltage when the device gives no
// capacity) and load.
#pragma once

#include <QTimer>
#include <array>
#include <functional>
#include <mutex>
#include <string>

#include "UpsPages.h"

class CStrip;
class QLabel;

namespace WtxUps {

// The capacity in percent of a battery voltage: mode 0 a cell voltage (1.667 V to
// 2.267 V), mode 1 a block of rating r (5/6 r to 5/6 r + 0.3 r); whole percent, 0 to
// 100; 0 for any other mode, a rating of 0 or less, or a result that is no number.
float BatteryPercent(float v, float r, int mode);

struct CurveClock {
  // The time mark text, "13:05:09"; empty: the local time.
  std::function<std::string()> timeText;
  // No timer of its own: the caller runs OnTimer.
  bool manualTicks = false;
};

class CDevCurveDlg : public CCurvePageBase {
 public:
  CDevCurveDlg(QWidget* parent, const PageContext& ctx, CurveClock clock = {});
  ~CDevCurveDlg() override;

  void ShowPage(int nCmdShow) override;
  void SetDevice(const DWORD* pPresence) override;
  void OnDeviceData(int nParaId, const CVxkData& value) override;
  // The plotting step (timer 8), only while the page is visible.
  void OnTimer();

  CStrip* Chart() const { return m_pChart; }
  float Latest(int curve) const { return m_fLatest.at(size_t(curve)); }
  int BatteryParaId() const { return m_nBatteryParaId; }
  bool BatteryCurveOn() const { return m_bBatteryOn; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool ThreePhase() const { return m_variant == Variant::ThreePhase; }
  void InitChart();
  bool Present(int p) const;
  bool Plotted(int curve) const;
  // The raw value times its factor; false for a type that is not plotted.
  bool Scaled(int nParaId, const CVxkData& value, float& out) const;
  std::string TimeText() const;
  void LayOut();

  Variant m_variant;
  const plugcore::CScaleTable* m_pScales;
  CurveClock m_clock;
  CStrip* m_pChart = nullptr;
  std::array<QLabel*, 4> m_legend{};
  QTimer m_timer;
  bool m_bInit = false;
  const DWORD* m_pPresence = nullptr;
  std::mutex m_lock;
  int m_nSinceLabel = 0;
  bool m_bFirstLabel = true;
  std::array<float, 10> m_fLatest{};
  // Three-phase: the battery quantity of curve 9.
  int m_nBatteryParaId = 30;
  bool m_bBatteryOn = false;
  // Single-phase: the capacity's sources.
  bool m_bDirectCapacity = false;
  float m_fRating = 12.0f;
  float m_fLastVoltage = 0.0f;
  int m_nMode = 0;
};

}  // namespace WtxUps
