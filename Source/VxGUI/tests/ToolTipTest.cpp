// The rich-text tooltip and the escaping of outside texts in HTML.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "VxGUI/HtmlText.h"
#include "VxGUI/PPToolTip.h"
#include "WattloreTesting/Screenshot.h"

namespace {

TEST(HtmlTextTest, EscapeAndPictureTags) {
  struct Case {
    const char* in;
    const char* out;
  } escapes[] = {{"<b>&", "&lt;b&gt;&amp;"}, {"a\"b'c", "a&quot;b&#39;c"}, {"机房 UPS", "机房 UPS"}, {"", ""}};
  for (const Case& c : escapes) EXPECT_EQ(vxgui::HtmlEscape(c.in), c.out) << c.in;
  struct Tag {
    const char* in;
    const char* out;
  } tags[] = {
      {"<td><ilst idres=184 cx=32 cy=32 mask speed=3></td>", "<td><img src=\":/P/bitmap184.png\" width=32 height=32></td>"},
      {"<ILST IDRES=7 cx=16 cy=20>", "<img src=\":/P/bitmap7.png\" width=16 height=20>"},
      {"x<ilst idres=9>y<ilst idres=10>", "x<img src=\":/P/bitmap9.png\" width=32 height=32>y<img src=\":/P/bitmap10.png\" width=32 height=32>"},
      {"<ilst idres=-1 cx=32 cy=32>", ""},
      {"<ilst cx=32>", ""},
      {"<b>no tag</b>", "<b>no tag</b>"},
  };
  for (const Tag& t : tags) EXPECT_EQ(vxgui::ResolveImageTags(t.in, ":/P/"), t.out) << t.in;
}

TEST(PPToolTipTest, AsksTheOwnerAfterTheDelayAndHidesAfterTheDisplayTime) {
  QWidget owner;
  owner.resize(200, 100);
  std::vector<QPoint> asked;
  std::string answer = "<table><tr><td><ilst idres=184 cx=32 cy=32 mask speed=3></td><td>UPS &amp; 告警</td></tr></table>";
  CPPToolTip tip(&owner, ":/Test/", [&](QPoint at, QPoint* where) {
    asked.push_back(at);
    *where = QPoint(11, 21);
    return at.x() < 100 ? answer : std::string();
  });
  const CPPToolTip::Params& p = tip.Parameters();
  EXPECT_EQ(p.showDelayMs, 100);
  EXPECT_EQ(p.displayMs, 20000);
  EXPECT_EQ(std::vector<COLORREF>({p.begin, p.middle, p.end, p.border}),
            std::vector<COLORREF>({0xFFFFFF, 0xFFF7F0, 0xD0C0C0, 0xD0C0C0}));
  EXPECT_EQ(tip.ShowTimer()->interval(), 100);
  EXPECT_EQ(tip.HideTimer()->interval(), 20000);

  tip.OnHover(QPoint(10, 20));
  EXPECT_TRUE(tip.ShowTimer()->isActive());
  EXPECT_TRUE(asked.empty());  // nothing before the delay
  tip.OnShowTimer();
  EXPECT_EQ(asked, std::vector<QPoint>{QPoint(10, 20)});
  EXPECT_TRUE(tip.Html().contains("<img src=\":/Test/bitmap184.png\" width=32 height=32>"));
  EXPECT_TRUE(tip.Html().contains("UPS &amp; 告警"));
  EXPECT_TRUE(tip.HideTimer()->isActive());
  EXPECT_EQ(tip.pos(), owner.mapToGlobal(QPoint(11, 21)));
  tip.Pop();
  EXPECT_TRUE(tip.Html().isEmpty());

  // No text for the point: no tip.
  tip.OnHover(QPoint(150, 20));
  tip.OnShowTimer();
  EXPECT_TRUE(tip.Html().isEmpty());
  EXPECT_FALSE(tip.HideTimer()->isActive());
}

TEST(PPToolTipTest, ParametersAreTheCallers) {
  QWidget owner;
  CPPToolTip::Params p;
  p.showDelayMs = 300;
  p.displayMs = 5000;
  p.borderWidth = 2;
  CPPToolTip tip(&owner, ":/Test/", [](QPoint, QPoint*) { return std::string("<b>x</b>"); }, p);
  EXPECT_EQ(tip.ShowTimer()->interval(), 300);
  EXPECT_EQ(tip.HideTimer()->interval(), 5000);
  tip.OnHover(QPoint(1, 1));
  tip.OnShowTimer();
  // The border is drawn in the border colour, the inside on the gradient.
  QImage img = tip.grab().toImage();
  EXPECT_EQ(img.pixelColor(0, img.height() / 2), vxgui::ColorFromRef(0xD0C0C0));
  EXPECT_EQ(img.pixelColor(1, img.height() / 2), vxgui::ColorFromRef(0xD0C0C0));
  EXPECT_NE(img.pixelColor(3, img.height() / 2), vxgui::ColorFromRef(0xD0C0C0));
  tip.Pop();
}

}  // namespace
