#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <clocale>
#include <thread>

#include "VxLMsg.h"
#include "WattloreTesting/ChannelCapture.h"
#include "WattloreTesting/TestSupport.h"
#include "WtxPageKit/SendNotice.h"
#include "WtxPageKit/TitleBand.h"
#include "VxGUI/ResolveFont.h"
#include <QFontMetrics>

namespace {

CVxkDataGroup Notice(UINT id, int value) {
  CVxkDataGroup g;
  CVxkData d;
  d.SetID(id);
  d.Set_int(value);
  g.Add(d);
  return g;
}

class PageKitTest : public wtest::ProgramFolderTest {};

TEST_F(PageKitTest, NoticeReachesTheChannel) {
  wtest::ChannelCapture capture("PageKitChannel");
  ASSERT_TRUE(capture.Opened());
  wtxkit::NoticeEngine link;
  link.engine = new CVxLMsg;
  ASSERT_EQ(link.engine->InitEngine("PageKitChannel", {}, nullptr, 0, 1000, 128), 1);
  EXPECT_TRUE(wtxkit::SendNotice(link, Notice(0x7F1017, 0)));
  ASSERT_TRUE(wtest::WaitFor([&] { return capture.Has(0x7F1017); }));
  EXPECT_EQ(capture.Groups().size(), 1u);
  wtxkit::DeleteEngine(link);
  EXPECT_EQ(link.engine, nullptr);
  EXPECT_FALSE(wtxkit::SendNotice(link, Notice(0x7F1017, 0)));
}

TEST_F(PageKitTest, TriesFourTimesEachInsideTheLock) {
  wtxkit::NoticeEngine link;
  CVxLMsg closed;  // never opened: it refuses every send
  link.engine = &closed;
  EXPECT_FALSE(wtxkit::SendNotice(link, Notice(0xF1018, 0)));

  struct Case {
    const char* name;
    int succeedOn;  // try that succeeds, 0 never
    bool sent;
    int tries;
  } cases[] = {{"refused every time", 0, false, 4}, {"first try", 1, true, 1}, {"last try", 4, true, 4}};
  for (const Case& c : cases) {
    int tries = 0;
    bool lockedElsewhere = true;
    bool sent = wtxkit::SendNotice(link, Notice(0xF1018, 0), [&](CVxLMsg& engine, const CVxkDataGroup&) {
      EXPECT_EQ(&engine, &closed);
      ++tries;
      // Another thread cannot take the lock while a try runs.
      std::thread other([&] {
        if (link.lock.try_lock()) {
          lockedElsewhere = false;
          link.lock.unlock();
        }
      });
      other.join();
      return tries == c.succeedOn ? 1 : 0;
    });
    EXPECT_EQ(sent, c.sent) << c.name;
    EXPECT_EQ(tries, c.tries) << c.name;
    EXPECT_TRUE(lockedElsewhere) << c.name;
  }

  // An engine deleted after a failed try is not tried again.
  int tries = 0;
  EXPECT_FALSE(wtxkit::SendNotice(link, Notice(0xF1018, 0), [&](CVxLMsg&, const CVxkDataGroup&) {
    ++tries;
    link.engine = nullptr;
    return 0;
  }));
  EXPECT_EQ(tries, 1);
}

TEST(TitleBand, BandAndText) {
  QImage img(300, 60, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    wtxkit::PaintTitleBand(p, 300, 40, 0xE1E1E1);
    wtxkit::PaintBandText(p, QPoint(20, 8), 16, 600, "所有设备-->一楼机房", 0xE1E1E1);
  }
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));    // the pen
  EXPECT_EQ(img.pixel(299, 39), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(5, 20), qRgb(0xE1, 0xE1, 0xE1));
  EXPECT_EQ(img.pixel(5, 45), qRgb(255, 255, 255));  // below the band
  auto dark = [&](QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 100;
    return n;
  };
  EXPECT_GT(dark(QRect(20, 8, 150, 18)), 20);
  EXPECT_EQ(dark(QRect(1, 1, 18, 38)), 0);  // nothing left of the text
  EXPECT_EQ(dark(QRect(20, 27, 150, 12)), 0);  // a 16-pixel cell ends above 27

  QFont f = wtxkit::BandFont(13, 400);
  EXPECT_EQ(f.family().toStdString(), vxgui::ResolveFontFamily("宋体"));
  EXPECT_LE(QFontMetrics(f).height(), 13);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
