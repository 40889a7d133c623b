#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "ImageButton.h"
#include "Screenshot.h"

namespace {

constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF;

// A picture with a 3-pixel frame of `frame` around a field of `field`.
QPixmap Framed(QSize size, QColor frame, QColor field) {
  QPixmap p(size);
  p.fill(frame);
  QPainter(&p).fillRect(QRect(QPoint(3, 3), size - QSize(6, 6)), field);
  return p;
}

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class CommandReceiver : public QWidget {
 public:
  std::vector<UINT> commands;
  bool event(QEvent* e) override {
    if (e->type() == CCommandEvent::EventType()) commands.push_back(static_cast<CCommandEvent*>(e)->m_nID);
    return QWidget::event(e);
  }
};

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons, Qt::MouseButton button = Qt::NoButton) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A parent with a plain background and one button of 101 x 33 at (10, 10).
class ButtonFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.resize(140, 60);
    QPalette pal = parent_.palette();
    pal.setColor(QPalette::Window, kParent);
    parent_.setPalette(pal);
    parent_.setAutoFillBackground(true);
    button_ = new CImageButton(&parent_);
    button_->setGeometry(10, 10, 101, 33);
  }
  void Show() {
    parent_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
    Settle();
  }
  QColor At(int x, int y) { return parent_.grab().toImage().pixelColor(10 + x, 10 + y); }

  const QColor kParent{200, 0, 200};
  QWidget parent_;
  CImageButton* button_ = nullptr;
};

TEST_F(ButtonFixture, HoverRepaintsOnceOnEntryAndOnceOnLeaving) {
  button_->SetBitmaps(Framed({101, 33}, Qt::white, Qt::red), kWhite, Framed({101, 33}, Qt::black, Qt::blue), kBlack);
  Show();
  PaintCounter counter(button_);
  Mouse(button_, QEvent::MouseMove, {5, 5}, Qt::NoButton);
  Settle();
  EXPECT_TRUE(button_->IsHovering());
  EXPECT_EQ(counter.paints, 1);
  Mouse(button_, QEvent::MouseMove, {6, 7}, Qt::NoButton);
  Mouse(button_, QEvent::MouseMove, {50, 20}, Qt::NoButton);
  Settle();
  EXPECT_EQ(counter.paints, 1);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button_, &leave);
  Settle();
  EXPECT_FALSE(button_->IsHovering());
  EXPECT_EQ(counter.paints, 2);
}

TEST_F(ButtonFixture, NoHoverWhileTheLeftButtonIsHeld) {
  Mouse(button_, QEvent::MouseMove, {5, 5}, Qt::LeftButton);
  EXPECT_FALSE(button_->IsHovering());
  Mouse(button_, QEvent::MouseMove, {5, 5}, Qt::NoButton);
  EXPECT_TRUE(button_->IsHovering());
  Mouse(button_, QEvent::MouseMove, {200, 5}, Qt::NoButton);  // outside
  EXPECT_FALSE(button_->IsHovering());
}

TEST_F(ButtonFixture, HoverEndsOnFocusLossAndDisable) {
  Show();
  for (auto end : {+[](CImageButton* b) { b->clearFocus(); }, +[](CImageButton* b) { b->setEnabled(false); }}) {
    button_->setEnabled(true);
    button_->setFocus();
    Mouse(button_, QEvent::MouseMove, {5, 5}, Qt::NoButton);
    ASSERT_TRUE(button_->IsHovering());
    end(button_);
    EXPECT_FALSE(button_->IsHovering());
  }
  EXPECT_FALSE(button_->hasFocus());
}

TEST_F(ButtonFixture, DoubleClickCountsAsASecondPress) {
  int presses = 0, clicks = 0;
  QObject::connect(button_, &QAbstractButton::pressed, [&] { ++presses; });
  QObject::connect(button_, &QAbstractButton::clicked, [&] { ++clicks; });
  Mouse(button_, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
  Mouse(button_, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton, Qt::LeftButton);
  Mouse(button_, QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
  Mouse(button_, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(clicks, 2);
}

// Transparent pixels show what lies under the button: the parent's background when the
// button draws transparently, else the button's own background colour.
TEST_F(ButtonFixture, TransparentColoursShowTheBackground) {
  button_->SetBitmaps(Framed({101, 33}, Qt::white, Qt::red), kWhite, Framed({101, 33}, Qt::black, Qt::blue), kBlack);
  button_->SetColor(CImageButton::BTNST_COLOR_BK_OUT, QColor(0, 160, 0));
  button_->SetColor(CImageButton::BTNST_COLOR_BK_FOCUS, QColor(0, 160, 0));  // the only control has the focus
  button_->SetColor(CImageButton::BTNST_COLOR_BK_IN, QColor(0, 90, 90));
  Show();
  EXPECT_EQ(At(1, 1), QColor(0, 160, 0));
  EXPECT_EQ(At(50, 16), QColor(Qt::blue));
  Mouse(button_, QEvent::MouseMove, {5, 5}, Qt::NoButton);
  Settle();
  EXPECT_EQ(At(1, 1), QColor(0, 90, 90));
  EXPECT_EQ(At(50, 16), QColor(Qt::red));

  button_->DrawTransparent(true);
  Settle();
  EXPECT_EQ(At(1, 1), kParent);  // white of the hover picture
  EXPECT_EQ(At(50, 16), QColor(Qt::red));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button_, &leave);
  Settle();
  EXPECT_EQ(At(1, 1), kParent);  // black of the normal picture
  EXPECT_EQ(At(50, 16), QColor(Qt::blue));
}

// A button that is not flat draws the raised edge, and a black frame around it when it
// is the default button.
TEST(ImageButton, DefaultButtonThatIsNotFlatGetsABlackFrame) {
  struct Case {
    UINT style;
    QColor corner, inside;
  };
  QPalette pal;
  const Case cases[] = {
      {BS_PUSHBUTTON, pal.color(QPalette::Light), pal.color(QPalette::Midlight)},
      {BS_DEFPUSHBUTTON, Qt::black, pal.color(QPalette::Light)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CImageButton b(nullptr, c.style);
    b.resize(60, 24);
    b.SetFlat(false);
    QImage img = b.grab().toImage();
    EXPECT_EQ(img.pixel(0, 0), c.corner.rgb());
    EXPECT_EQ(img.pixel(1, 1), c.inside.rgb());
    EXPECT_EQ(img.pixel(59, 23), (c.style == BS_DEFPUSHBUTTON ? QColor(Qt::black) : pal.color(QPalette::Shadow)).rgb());
  }
}

TEST_F(ButtonFixture, UnreadableBitmapAnswersOneAndLeavesNoPictures) {
  ASSERT_EQ(button_->SetBitmaps(140, kWhite, 130, kBlack), 0u);
  ASSERT_TRUE(button_->HasPictures());
  EXPECT_EQ(button_->SetBitmaps(9999, kWhite, 130, kBlack), 1u);
  EXPECT_FALSE(button_->HasPictures());
  ASSERT_EQ(button_->SetBitmaps(140, kWhite, 130, kBlack), 0u);
  EXPECT_EQ(button_->SetBitmaps(140, kWhite, 9999, kBlack), 1u);
  EXPECT_FALSE(button_->HasPictures());
  EXPECT_EQ(button_->SetBitmaps(QPixmap(), kWhite, QPixmap(), kBlack), 0u);  // clears only
  EXPECT_FALSE(button_->HasPictures());
}

TEST(ImageButton, CheckModeTogglesOnClickAndReportsItsState) {
  struct Case {
    UINT style;
    bool checkBox, isDefault;
    int afterClick, afterSecondClick, afterSetCheck5;
  };
  const Case cases[] = {
      {BS_PUSHBUTTON, false, false, 0, 0, 0},
      {BS_DEFPUSHBUTTON, false, true, 0, 0, 0},
      {BS_CHECKBOX, true, false, 1, 0, 1},
      {BS_AUTOCHECKBOX, true, false, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CImageButton b(nullptr, c.style);
    EXPECT_EQ(b.IsCheckBox(), c.checkBox);
    EXPECT_EQ(b.IsDefault(), c.isDefault);
    EXPECT_EQ(b.isDefault(), c.isDefault);
    EXPECT_EQ(b.GetButtonType(), BS_PUSHBUTTON + (c.style == BS_DEFPUSHBUTTON ? 0 : c.style));
    b.click();
    EXPECT_EQ(b.GetCheck(), c.afterClick);
    b.click();
    EXPECT_EQ(b.GetCheck(), c.afterSecondClick);
    b.SetCheck(5);
    EXPECT_EQ(b.GetCheck(), c.afterSetCheck5);
  }
  CImageButton b;
  b.SetButtonStyle(BS_DEFPUSHBUTTON);
  EXPECT_TRUE(b.IsDefault());
  b.SetButtonStyle(BS_PUSHBUTTON);
  EXPECT_FALSE(b.IsDefault());
}

TEST(ImageButton, UrlKeepsAtMost259BytesAndNeverSplitsACharacter) {
  CImageButton b;
  b.SetURL(std::string(300, 'a').c_str());
  EXPECT_EQ(b.GetURL(), std::string(259, 'a'));
  b.SetURL((std::string(258, 'a') + "\xC3\xA9").c_str());  // é would end at byte 260
  EXPECT_EQ(b.GetURL(), std::string(258, 'a'));
  b.SetURL(nullptr);
  EXPECT_EQ(b.GetURL(), "");
}

TEST(ImageButton, InactiveToolTipShowsNothing) {
  CImageButton b;
  b.setToolTip("tip");
  b.setAttribute(Qt::WA_AlwaysShowToolTips);  // the offscreen window is never active
  b.show();
  ASSERT_TRUE(b.HasToolTip());
  EXPECT_FALSE(b.ToolTipActive());
  EXPECT_EQ(b.ToolTipMaxWidth(), 400);
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), b.mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(&b, &help);
  EXPECT_FALSE(QToolTip::isVisible());
}

TEST(ImageButton, PlacementFollowsTheAlignment) {
  struct Case {
    BYTE align;
    bool title, pressed;
    QRect picture, caption;
  };
  const QRect item(0, 0, 100, 40);
  const Case cases[] = {
      {0, false, false, {40, 15, 20, 10}, item},
      {0, true, false, {3, 15, 20, 10}, QRect(23, 0, 77, 40)},
      {1, false, false, {40, 15, 20, 10}, item},
      {1, true, false, {40, 3, 20, 10}, QRect(0, 10, 100, 30)},
      {2, false, false, {40, 0, 20, 10}, item},
      {2, true, false, {77, 15, 20, 10}, QRect(3, 0, 74, 40)},
      {0, false, true, {41, 16, 20, 10}, item},
      {2, true, true, {78, 16, 20, 10}, QRect(3, 0, 74, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.align) << c.title << c.pressed);
    QRect caption = item;
    EXPECT_EQ(CImageButton::PrepareImageRect(c.align, c.title, item, caption, c.pressed, 20, 10, 100), c.picture);
    EXPECT_EQ(caption, c.caption);
  }
}

// The bounding box of the pixels of colour `c` in `img`.
QRect Find(const QImage& img, QColor c) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y) == c) box |= QRect(x, y, 1, 1);
  return box;
}

TEST_F(ButtonFixture, PressedButtonMovesPictureAndCaptionByOnePixel) {
  button_->setGeometry(10, 10, 120, 44);
  QPixmap pic(16, 16);
  pic.fill(Qt::green);
  button_->SetBitmaps(pic, kBlack, pic, kBlack);
  button_->SetDrawBorder(false);
  button_->setText("Go");
  for (int i : {CImageButton::BTNST_COLOR_FG_IN, CImageButton::BTNST_COLOR_FG_OUT})
    button_->SetColor(static_cast<BYTE>(i), QColor(0, 0, 255));
  Show();
  QImage normal = button_->grab().toImage();
  button_->setDown(true);
  QImage pressed = button_->grab().toImage();
  QRect p0 = Find(normal, Qt::green), p1 = Find(pressed, Qt::green);
  QRect t0 = Find(normal, QColor(0, 0, 255)), t1 = Find(pressed, QColor(0, 0, 255));
  ASSERT_FALSE(p0.isEmpty());
  ASSERT_FALSE(t0.isEmpty());
  EXPECT_EQ(p0, QRect(3, 14, 16, 16));
  EXPECT_EQ(p1, p0.translated(1, 1));
  EXPECT_EQ(t1, t0.translated(1, 1));
}

TEST_F(ButtonFixture, MenuCommandReachesItsCommandWidget) {
  CommandReceiver receiver;
  auto* menu = new BCMenu;
  QMenu* popup = menu->addMenu("File");
  popup->addAction("Open")->setData(41);
  QAction* close = popup->addAction("Close");
  close->setData(42);
  button_->SetMenu(menu, &receiver);
  Show();
  QPoint shownAt;
  QTimer::singleShot(0, [&] {
    auto* active = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(active, popup);
    shownAt = active->pos();
    active->setActiveAction(close);
    QTest::keyClick(active, Qt::Key_Return);
  });
  button_->click();
  Settle();
  EXPECT_EQ(receiver.commands, std::vector<UINT>{42});
  EXPECT_EQ(shownAt, button_->mapToGlobal(QPoint(0, button_->height())));
}

TEST(ImageButtonLook, Screenshots) {
  QWidget panel;
  panel.resize(130, 52);
  QPalette pal = panel.palette();
  pal.setColor(QPalette::Window, QColor(0x2c, 0x4a, 0x7c));
  panel.setPalette(pal);
  panel.setAutoFillBackground(true);
  auto* b = new CImageButton(&panel);
  b->setGeometry(15, 10, 100, 32);
  ASSERT_EQ(b->SetBitmaps(139, kWhite, 133, kBlack), 0u);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  Settle();
  disctest::SaveScreenshot(&panel, "ImageButton-normal");
  Mouse(b, QEvent::MouseMove, {5, 5}, Qt::NoButton);
  Settle();
  disctest::SaveScreenshot(&panel, "ImageButton-hover");
  b->setDown(true);
  Settle();
  disctest::SaveScreenshot(&panel, "ImageButton-pressed");
  b->setDown(false);
  b->setEnabled(false);
  Settle();
  QImage disabled = panel.grab().toImage();
  disctest::SaveScreenshot(&panel, "ImageButton-disabled");
  // The disabled look is the embossed grey of the normal picture, not the picture itself.
  b->setEnabled(true);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(b, &leave);
  Settle();
  EXPECT_NE(panel.grab().toImage(), disabled);
}

}  // namespace
