// The signal lamp page: a narrow column at the right of the status view with one lamp
// per alarm input of the adapter's signal board (at most four) and the board's
// connection lamp. Three-phase lamps are bitmaps, single-phase lamps animated GIFs.
#pragma once

#include <QPixmap>
#include <array>
#include <map>
#include <string>

#include "UpsPages.h"

class CPictureEx;
class QLabel;
class QFrame;

namespace WtxUps {

class CSignalLampDlg : public CLampPageBase {
 public:
  struct Signal {
    int lamp = 0;
    int s_use = 0, p_id = 0, wd_id = 0, s_way = 0, s_type = 0;
    std::string s_name, s_warn, s_cancelwarn;
  };

  CSignalLampDlg(QWidget* parent, const PageContext& ctx);
  void SetDB(CVxDB* pDB) { m_pDB = pDB; }
  void ShowPage(int nCmdShow) override;
  void SetDevice(int nDevID) override;
  void LoadSignals();
  void OnDeviceData(int nParaId, const CVxkData& value) override;

  // 0 normal, 1 alarm, 2 unknown, -1 none yet; lamps 0..3, 4 the connection lamp.
  int LampState(int lamp) const { return m_state[size_t(lamp)]; }
  std::string LampText(int lamp) const;
  bool LampShown(int lamp) const;
  const std::map<int, Signal>& Signals() const { return m_signals; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void SetLamp(int lamp, int state);
  void FitHeight();

  Variant m_variant;
  CVxDB* m_pDB = nullptr;
  int m_nDevID = -1;
  std::array<QWidget*, 5> m_lamps{};
  std::array<QLabel*, 5> m_texts{};
  std::array<int, 5> m_state{-1, -1, -1, -1, -1};
  QLabel* m_title = nullptr;
  QFrame* m_line = nullptr;
  std::map<int, Signal> m_signals;
  bool m_bInit = false;
  QPixmap m_img[3];
};

}  // namespace WtxUps
