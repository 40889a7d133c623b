// The battery window's group buttons: a push button painted from one picture per
// state (normal, pressed, hover, disabled), optionally cut to the shape of a mask
// picture, with its caption in a chosen colour and a plain tooltip.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <string>

#include "VxGUI/Color.h"
#include "VxPlatform/Window.h"

namespace WtxBattery {

// The pictures of the plug-in's resources: ":/Wtx_Battery/<id>.png"; null when none.
QPixmap ResourceBitmap(UINT id);

class CGroupButton : public QAbstractButton {
 public:
  explicit CGroupButton(QWidget* parent = nullptr);
  ~CGroupButton() override = default;

  // Each nonzero id is loaded from the plug-in's resources; a zero disabled id reuses
  // the normal picture. The draw mode is limited to 0 (unscaled), 1 (stretched) and
  // 2 (tiled), the margin to at least 0. A mask cuts the button to its non-white
  // pixels; in mode 0 the button takes the mask's size.
  void SetBitmaps(UINT nNormal, UINT nDown, UINT nOver, UINT nDisabled, UINT nMask, short nDrawMode,
                  short nBorder, short nMargin);
  // The same with pictures at hand (the ids' pictures are what SetBitmaps passes).
  void SetPictures(QPixmap normal, QPixmap down, QPixmap over, QPixmap disabled, QImage mask, short nDrawMode,
                   short nBorder, short nMargin);
  // Returns the previous colour; the caller repaints.
  COLORREF SetTextColor(COLORREF cr);
  COLORREF TextColor() const { return m_crText; }
  void SetToolTipText(const std::string& strTip);
  // Qt delivers the mouse events to the tooltip itself; kept for the window's relay.
  void RelayEvent(UINT msg, WPARAM wParam, LPARAM lParam) { (void)msg, (void)wParam, (void)lParam; }

  int DrawMode() const { return m_nDrawMode; }
  int Margin() const { return m_nMargin; }
  int Border() const { return m_nBorder; }
  bool Hover() const { return m_bHover; }
  const QPixmap& Picture(int state) const;  // 0 normal, 1 pressed, 2 hover, 3 disabled
  enum { kNormal, kPressed, kHover, kDisabled };

  // Every maximal run of pixels other than `transparent`, row by row from the
  // bottom, one pixel high, united; a run reaching the right edge includes it.
  static QRegion CreateRegionFromMask(const QImage& mask, COLORREF transparent);
  // The caption's left edge: the item width less the caption's characters at the
  // average character width (the whole of it, not half).
  static int CaptionX(int itemWidth, int chars, int averageCharWidth) { return itemWidth - chars * averageCharWidth; }
  // The masked composition: picture XOR background, AND mask, XOR picture again;
  // black mask pixels show the picture, white ones keep the background.
  static QImage ComposeThroughMask(const QImage& background, const QImage& picture, const QImage& mask);

  // The picture of the current state, as DrawItem uses it; null: a face fill.
  const QPixmap& CurrentPicture() const;
  int CurrentState() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  void focusOutEvent(QFocusEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void DrawPicture(QPainter& p, const QPixmap& pic, const QRect& rect);

  QPixmap m_pics[4];
  QImage m_mask;
  QRegion m_region;
  int m_nDrawMode = 1;
  int m_nBorder = 0;
  int m_nMargin = 0;
  COLORREF m_crText;
  bool m_bHover = false;
};

}  // namespace WtxBattery
