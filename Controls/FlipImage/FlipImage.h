// The state lamp: one of six pictures of a UPS state (or nothing), stretched over the
// control, that can blink: every paint while blinking toggles whether the next one
// shows the picture, and a 500 ms timer repaints between StartAnimate and StopAnimate.
#pragma once

#include <QBasicTimer>
#include <QComboBox>
#include <QPixmap>
#include <QPointer>

#include "ControlKit/PropertyFrame.h"
#include "ControlKit/VxAtlControl.h"

class CFlipImageCtrl : public CVxAtlControl {
  Q_OBJECT

 public:
  explicit CFlipImageCtrl(QWidget* parent = nullptr);

  int32_t GetBitmap() const { return m_lBitmap; }
  // A negative number other than -1, or the current one: S_FALSE, nothing changes.
  // A picture that loads gives the natural extent; a number without one is kept.
  HRESULT SetBitmap(int32_t number);
  HRESULT StartAnimate();
  HRESULT StopAnimate(int32_t showBitmap);
  HRESULT Animate();

  // One paint into `bounds`: S_FALSE when the picture does not load.
  HRESULT Draw(QPainter& painter, const QRect& bounds);

  bool IsBlinking() const { return m_bBlink; }
  bool IsShowing() const { return m_bShow != 0; }
  const QBasicTimer& Timer() const { return m_timer; }

  const CVxDispMap& GetDispMap() const override;
  std::vector<tagPropMapEntry> GetPropertyMap() const override;
  // The natural extent, whatever size the host gives the lamp.
  QSize GetExtent() const override { return m_extent; }
  QSize sizeHint() const override;
  std::vector<CVxPropertyPage*> CreatePropertyPages() const override;

  static constexpr int kBlinkMs = 500;
  // Picture `number` of the library, white made transparent; null when none.
  static QPixmap Picture(int32_t number);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  int32_t m_lBitmap = 4;
  int32_t m_bShow = 1;
  bool m_bBlink = false;
  QPixmap m_picture;
  QBasicTimer m_timer;
};

// The page: list 202 of the six pictures; a choice is put at once.
class CFlipImageCtrlPP : public CVxPropertyPage {
  Q_OBJECT

 public:
  explicit CFlipImageCtrlPP(CVxControl* control = nullptr);
  void SetObject(CVxControl* control) { m_control = control; }
  QComboBox* List() const { return m_list; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Sync();
  QPointer<CVxControl> m_control;
  QComboBox* m_list;
  bool m_bSyncing = false;
};

// The library's strings: 103 to 105.
QString FlipImageString(int id);
