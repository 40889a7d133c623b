// The group button: its settings, the region of a mask, the caption place, the
// masked composition and the pushed look that follows the mouse.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "GroupButton.h"
#include "WattloreTesting/Screenshot.h"

namespace WtxBattery {
namespace {

TEST(GroupButtonTest, SetBitmapsLimitsModeAndMarginAndFallsBackToTheNormalPicture) {
  struct Case {
    short mode, margin;
    int wantMode, wantMargin;
  } cases[] = {{5, -3, 2, 0}, {-1, 4, 0, 4}, {1, 0, 1, 0}, {2, 2, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CGroupButton b;
    b.SetBitmaps(28013, 28014, 0, 0, 0, c.mode, 1, c.margin);
    EXPECT_EQ(b.DrawMode(), c.wantMode);
    EXPECT_EQ(b.Margin(), c.wantMargin);
    EXPECT_EQ(b.Border(), 1);
    ASSERT_FALSE(b.Picture(CGroupButton::kNormal).isNull());
    EXPECT_EQ(b.Picture(CGroupButton::kDisabled).toImage(), ResourceBitmap(28013).toImage());
    EXPECT_EQ(b.Picture(CGroupButton::kPressed).toImage(), ResourceBitmap(28014).toImage());
    EXPECT_TRUE(b.Picture(CGroupButton::kHover).isNull());
  }
}

TEST(GroupButtonTest, RegionTakesEveryRunOfMaskPixelsIncludingTheLastColumn) {
  // 5 x 3 mask, X black: row 0 "XX..X", row 1 ".XXX.", row 2 "....." .
  QImage mask(5, 3, QImage::Format_RGB32);
  mask.fill(Qt::white);
  for (QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(4, 0), QPoint(1, 1), QPoint(2, 1), QPoint(3, 1)})
    mask.setPixel(p, qRgb(0, 0, 0));
  QRegion want;
  want += QRect(0, 0, 2, 1);
  want += QRect(4, 0, 1, 1);
  want += QRect(1, 1, 3, 1);
  EXPECT_EQ(CGroupButton::CreateRegionFromMask(mask, RGB(255, 255, 255)), want);
  EXPECT_TRUE(CGroupButton::CreateRegionFromMask(QImage(), RGB(255, 255, 255)).isEmpty());

  // A mask cuts the button; in mode 0 the button takes the mask's size.
  CGroupButton b;
  b.resize(40, 40);
  b.SetPictures(ResourceBitmap(28013), {}, {}, {}, mask, 0, 0, 0);
  EXPECT_EQ(b.size(), QSize(5, 3));
  EXPECT_EQ(b.mask(), want);
}

TEST(GroupButtonTest, CaptionStartsAtTheWidthLessTheWholeCaption) {
  EXPECT_EQ(CGroupButton::CaptionX(100, 11, 6), 34);
  EXPECT_EQ(CGroupButton::CaptionX(80, 0, 6), 80);
}

TEST(GroupButtonTest, MaskedCompositionShowsThePictureOnlyWhereTheMaskIsBlack) {
  QImage bg(2, 1, QImage::Format_RGB32), pic(2, 1, QImage::Format_RGB32), mask(2, 1, QImage::Format_RGB32);
  bg.setPixel(0, 0, qRgb(10, 20, 30)), bg.setPixel(1, 0, qRgb(40, 50, 60));
  pic.setPixel(0, 0, qRgb(200, 100, 7)), pic.setPixel(1, 0, qRgb(1, 2, 3));
  mask.setPixel(0, 0, qRgb(0, 0, 0)), mask.setPixel(1, 0, qRgb(255, 255, 255));
  QImage out = CGroupButton::ComposeThroughMask(bg, pic, mask);
  EXPECT_EQ(out.pixel(0, 0), qRgb(200, 100, 7));
  EXPECT_EQ(out.pixel(1, 0), qRgb(40, 50, 60));
}

TEST(GroupButtonTest, PushedLookFollowsTheMouseWhileTheButtonIsHeld) {
  QWidget host;
  host.resize(220, 60);
  auto* b = new CGroupButton(&host);
  b->setGeometry(10, 10, 100, 24);
  b->setText("Bat group 1");
  b->SetTextColor(RGB(0, 0, 0));
  b->SetBitmaps(28013, 28013, 28013, 0, 0, 1, 0, 0);
  int clicks = 0;
  QObject::connect(b, &QAbstractButton::clicked, [&] { ++clicks; });
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  EXPECT_TRUE(wtest::SaveScreenshot(host, "Wtx_Battery_button_normal"));

  QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
  QApplication::sendEvent(b, &enter);
  EXPECT_TRUE(b->Hover());
  EXPECT_EQ(b->CurrentState(), CGroupButton::kHover);
  EXPECT_TRUE(wtest::SaveScreenshot(host, "Wtx_Battery_button_hover"));

  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(50, 12));
  EXPECT_TRUE(b->isDown());
  EXPECT_FALSE(b->Hover()) << "a press ends the hover look";
  EXPECT_TRUE(wtest::SaveScreenshot(host, "Wtx_Battery_button_pressed"));
  QTest::mouseMove(b, QPoint(150, 12));
  QMouseEvent off(QEvent::MouseMove, QPointF(150, 12), QPointF(160, 22), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(b, &off);
  EXPECT_FALSE(b->isDown()) << "off the button";
  QMouseEvent back(QEvent::MouseMove, QPointF(40, 12), QPointF(50, 22), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(b, &back);
  EXPECT_TRUE(b->isDown()) << "back over it";
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(40, 12));
  EXPECT_FALSE(b->isDown());
  EXPECT_EQ(clicks, 1);

  // The second press of a double click comes as a double-click event.
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                         QEvent::MouseButtonRelease}) {
    QMouseEvent e(t, QPointF(40, 12), QPointF(50, 22), Qt::LeftButton,
                  t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
    QApplication::sendEvent(b, &e);
  }
  EXPECT_EQ(clicks, 3) << "a double click acts as a second press";

  b->setEnabled(false);
  EXPECT_EQ(b->CurrentState(), CGroupButton::kDisabled);
  EXPECT_TRUE(wtest::SaveScreenshot(host, "Wtx_Battery_button_disabled"));
}

}  // namespace
}  // namespace WtxBattery
