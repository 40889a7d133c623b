// Each stored design stream is what its control saves when set from the design table.
#include <cstdio>
#include <cstdlib>

#include "ControlKit/StockFontPage.h"
#include "DesignValues.h"
#include "DiagramFixture.h"

namespace diagtest {
namespace {

using WtxPemtic::CDiagramStatusDlg;

class DiagramDesignTest : public DiagramTest {};

TEST_F(DiagramDesignTest, StoredStreamsEqualWhatTheControlsSaveFromTheTable) {
  WTEST_REQUIRE_DATABASE(server);
  Prepare(server, "unused");
  QWidget host;
  std::string generated;
  for (const WtxPemtic::DesignRecord& r : WtxPemtic::DesignTable()) {
    SCOPED_TRACE(r.id);
    CVxControl* c = CControlRegistry::Instance().CreateControl(r.clsid, &host, r.id);
    ASSERT_NE(c, nullptr);
    c->resize(WtxPemtic::DesignSize(r.cx, r.cy));
    for (const WtxPemtic::DesignValue& v : r.values) {
      const tagDispEntry* e = c->GetDispMap().Find(v.property);
      ASSERT_NE(e, nullptr) << v.property;
      // S_FALSE only for a value the control already holds (its default).
      const HRESULT hr = c->PutProperty(e->dispid, v.value);
      CVxValue now;
      c->GetProperty(e->dispid, now);
      EXPECT_TRUE(hr == S_OK || (hr == S_FALSE && now.As(v.value.kind).value_or(CVxValue{}) == v.value))
          << v.property << " " << v.value.Describe();
    }
    for (const WtxPemtic::DesignFont& f : r.fonts) {
      auto* fonts = dynamic_cast<IVxFontProperties*>(c);
      ASSERT_NE(fonts, nullptr) << f.property;
      EXPECT_EQ(fonts->PutFontProperty(f.property, f.font), S_OK) << f.property;
    }
    const std::vector<BYTE> saved = WtxPemtic::SaveDesign(*c);
    generated += "    {" + std::to_string(r.id) + ", {";
    for (size_t i = 0; i < saved.size(); ++i) {
      char b[8];
      std::snprintf(b, sizeof b, "%s0x%02X", i ? "," : "", saved[i]);
      generated += b;
    }
    generated += "}},\n";
    const std::vector<BYTE>* stored = WtxPemtic::StoredDesign(r.id);
    if (!stored) {
      ADD_FAILURE() << "no stored stream";
      continue;
    }
    EXPECT_EQ(*stored, saved);
    // And the control takes it back.
    CVxControl* other = CControlRegistry::Instance().CreateControl(r.clsid, &host, r.id);
    ASSERT_TRUE(WtxPemtic::LoadDesign(*other, r.id));
    EXPECT_EQ(WtxPemtic::SaveDesign(*other), saved);
    // The loaded control draws with the stored fonts, not its defaults.
    for (const WtxPemtic::DesignFont& f : r.fonts) {
      tagVxFont loaded;
      ASSERT_TRUE(dynamic_cast<IVxFontProperties*>(other)->GetFontProperty(f.property, loaded));
      EXPECT_EQ(loaded, f.font) << f.property;
    }
  }
  if (std::getenv("WTX_PRINT_DESIGNS")) std::printf("%s", generated.c_str());
}

TEST_F(DiagramDesignTest, ArrowFramesTakeTheirStoredValuesAndKeepTheListsClearOfThePointer) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  const CDiagramStatusDlg& page = *plug->StatusPage();
  struct Case {
    const char* arrow;
    const char* list;
    short style;
    int32_t height, base, tip, offset;
  };
  for (const Case& c : std::vector<Case>{{"1064", "1070", 3, 20, 20, 10, 0},
                                         {"1065", "1073", 3, 20, 20, -10, 0},
                                         {"1067", "1072", 0, 40, 20, 18, 8},
                                         {"1066", "1071", 2, 38, 21, -37, -10}}) {
    SCOPED_TRACE(c.arrow);
    auto* arrow = page.findChild<CVxControl*>(c.arrow);
    ASSERT_NE(arrow, nullptr);
    std::vector<int64_t> held;
    for (DISPID id : {3, 1, 2, 4, 5}) {
      CVxValue v;
      EXPECT_EQ(arrow->GetProperty(id, v), S_OK) << id;
      held.push_back(v.num);
    }
    EXPECT_EQ(held, (std::vector<int64_t>{c.style, c.height, c.base, c.tip, c.offset}));
    // The list sits inside the frame, off the pointer's side by the pointer's length.
    auto* list = arrow->findChild<QWidget*>(c.list);
    ASSERT_NE(list, nullptr);
    const QRect r = list->geometry(), frame = arrow->rect();
    EXPECT_TRUE(frame.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    const int edge = c.style == 3 ? r.bottom() : c.style == 2 ? r.right() : r.left();
    const int expected = c.style == 3   ? frame.bottom() - (c.height + 2)
                         : c.style == 2 ? frame.right() - (c.height + 2)
                                        : c.height + 3;
    EXPECT_EQ(edge, expected);
  }
}

}  // namespace
}  // namespace diagtest
