// The curve page with the recording chart, and the list page's tree list.
#include "DiagramFixture.h"
#include "Instruments/Instruments.h"

namespace diagtest {
namespace {

using WtxPemtic::CDiagramCurveDlg;
using WtxPemtic::CDevListCtrl;

class DiagramCurveTest : public DiagramTest {
 protected:
  CDiagramCurveDlg& Page() { return *plug->CurvePage(); }
  size_t Samples(int t) { return Page().Chart()->Curves().at(t).samples.size(); }
  double Last(int t) { return Page().Chart()->Curves().at(t).samples.back(); }
};

TEST_F(DiagramCurveTest, NothingIsPlottedUntilTheDeviceIsOnline) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open(2);
  ASSERT_NE(Page().Chart(), nullptr);
  ASSERT_EQ(Page().Chart()->Curves().size(), 9u);
  // The page's edges: plotting from 13 % to 90 % of the height, 4 % to 98 % of the width.
  const QRectF area = Page().Chart()->PlotArea();
  const QSize size = Page().Chart()->size();
  EXPECT_NEAR(area.top(), 0.13 * size.height(), 1.0);
  EXPECT_NEAR(area.bottom(), 0.9 * size.height(), 1.0);
  EXPECT_NEAR(area.left(), 0.04 * size.width(), 1.0);
  EXPECT_NEAR(area.right(), 0.98 * size.width(), 1.0);
  struct Step {
    const char* what;
    std::vector<CVxkData> items;
    bool noData;
  } steps[] = {
      {"at start", {}, true},
      {"a trace value alone", {Long(0x142E, 2200)}, true},
      {"offline 1", {Short(0x941F, 1)}, true},
      {"online", {Short(0x941F, 0)}, false},
      {"link lost though online", {Short(0x1005, 1)}, true},
      {"link back", {Short(0x1005, 0)}, false},
      {"another code keeps the flag", {Long(0x9999, 1)}, false},
      {"offline again", {Short(0x941F, 1)}, true},
  };
  Feed(Presence({0x142E}));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Feed(s.items);
    EXPECT_EQ(Page().NoData(), s.noData);
    const size_t before = Samples(0);
    Page().OnTick();
    if (s.noData) EXPECT_EQ(Samples(0), 0u) << "the chart is cleared";
    else EXPECT_EQ(Samples(0), before + 1);
  }
  // A new device starts without data.
  Feed({Short(0x941F, 0)});
  plug->Show(0, kDev + 100, 2, 5);
  EXPECT_TRUE(Page().NoData());
}

TEST_F(DiagramCurveTest, ValuesAreScaledClampedAndLabelledEveryThirtyTicks) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open(2);
  Page().clock = [] { return std::string("10:15:30"); };
  Feed(Presence({0x142E, 0x142F, 0x1430, 0x1445, 0x1446}));
  Feed({Short(0x941F, 0)});
  struct Case {
    UINT code;
    long value;
    int trace;
    double plotted;
  } cases[] = {
      {0x142E, 6120, 0, 500.0},  // 612.0 after scaling
      {0x142E, -30, 0, 0.0},
      {0x142E, 2205, 0, 220.5},
      {0x1445, 100, 4, 50.0},    // its own factor 0.5, not that of 0x1446 (2)
      {0x1446, 100, 5, 200.0},
      {0x142F, 2200, 1, 220.0},
      {0x1430, 2200, 2, 22.0},   // no row of the type: 0.01
  };
  for (const Case& c : cases) {
    plug->OnData(Long(c.code, c.value));
    Page().OnTick();
    EXPECT_NEAR(Last(c.trace), c.plotted, 1e-4) << std::hex << c.code << std::dec << " " << c.value;
  }
  EXPECT_EQ(Samples(3), 0u) << "an absent parameter gets no samples";
  // Labels: the first of the seven ticks so far, then every 30th.
  const auto& marks = Page().Chart()->Marks();
  const size_t first = marks.size();
  ASSERT_EQ(first, 1u);
  EXPECT_EQ(marks.front().text, "10:15:30");
  for (int i = 0; i < 23; ++i) Page().OnTick();
  EXPECT_EQ(marks.size(), first);
  Page().OnTick();
  EXPECT_EQ(marks.size(), first + 1);
  // The restart after no data labels its first tick again.
  Feed({Short(0x941F, 1)});
  Page().OnTick();
  Feed({Short(0x941F, 0)});
  Page().OnTick();
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ(marks.size(), 1u) << "cleared, then one label";
  for (int i = 0; i < 40; ++i) {
    Feed({Long(0x142E, 2150 + (i % 7) * 20), Long(0x142F, 21900 + i * 10), Long(0x1445, 80 + i)});
    Page().OnTick();
  }
  EXPECT_TRUE(wtest::SaveScreenshot(*plug, "Wtx_PemticPW_curve_plotting"));
  Feed({Short(0x1005, 1)});
  Page().OnTick();
  EXPECT_TRUE(wtest::SaveScreenshot(*plug, "Wtx_PemticPW_curve_no_data"));
}

class DiagramListTest : public DiagramTest {
 protected:
  CDevListCtrl& List() { return *plug->ListPage()->ListCtrl(); }
  std::string Cell(UINT key) {
    auto* row = List().RowOf(key);
    return row && row->m_pData && !row->m_pData->m_subTexts.empty() ? row->m_pData->m_subTexts[0] : "<none>";
  }
};

TEST_F(DiagramListTest, TheTreeHoldsTheTypesGroupsAndShownParameters) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open(3);
  CDevListCtrl& l = List();
  // Root, then its groups by name, collapsed.
  ASSERT_EQ(l.GetItemCount(), 4);
  EXPECT_EQ(l.GetItemText(0, 0), "Show Sort");
  std::vector<std::string> groups;
  for (int i = 1; i < 4; ++i) groups.push_back(l.GetItemText(i, 0));
  std::vector<std::string> sorted = groups;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(groups, sorted);
  EXPECT_EQ(l.GetItemImage(l.Root()), 4);
  EXPECT_EQ(l.GetItemImage(l.GetRowAt(1)), 1) << "a collapsed group";
  struct Case {
    UINT key;
    bool mapped;
  } cases[] = {
      {(6u << 16) | 5166, true},
      {(5u << 16) | 5166, true},    // the rating of the same code has its own row
      {(6u << 16) | 4, true},       // group of list type 4: found by measurements
      {(5u << 16) | 4, false},
      {(6u << 16) | 127, false},    // not listed
      {(6u << 16) | 6, false},      // no group of its list type
      {(6u << 16) | 5167, true},
  };
  for (const Case& c : cases) EXPECT_EQ(l.RowOf(c.key) != nullptr, c.mapped) << std::hex << c.key;
  // Expanding a group shows its parameters right below it; collapsing hides them.
  const int before = l.GetItemCount();
  l.Expand(l.GetRowAt(1), 1);
  const int shown = l.GetItemCount() - before;
  EXPECT_GT(shown, 0);
  EXPECT_EQ(l.GetItemImage(l.GetRowAt(1)), 0) << "an expanded group";
  EXPECT_EQ(l.GetLevel(l.GetRowAt(2)), 3);
  l.Collapse(l.GetRowAt(1));
  EXPECT_EQ(l.GetItemCount(), before);
}

TEST_F(DiagramListTest, ValuesFollowTheStatusTextsOrTheirScale) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open(3);
  const UINT volt = (6u << 16) | 5166, fault = (6u << 16) | 37892, charge = (6u << 16) | 38144;
  struct Case {
    const char* what;
    std::vector<int> present;
    CVxkData item;
    UINT key;
    std::string text;
    COLORREF colour;
    int image;
  } cases[] = {
      {"scaled without status rows", {5166}, Long(5166, 2205), volt, "220.50", RGB(0, 0, 230), 2},
      {"absent", {}, Long(5166, 2205), volt, "?", RGB(0, 0, 0), 2},
      {"mask 5 equal, level 2 red", {37892}, Short(37892, 1), fault, "故障", RGB(255, 0, 0), 3},
      {"mask 5 equal, level 0", {37892}, Short(37892, 0), fault, "正常", RGB(0, 0, 0), 2},
      {"no match keeps the text", {37892}, Short(37892, 7), fault, "?", RGB(0, 0, 0), 2},
      {"first match wins", {38144}, CVxkData(2.5f, Id(kDev, 6, 38144)), charge, "半充", RGB(0, 0, 0), 2},
      {"mask 2 at least", {38144}, CVxkData(3.0f, Id(kDev, 6, 38144)), charge, "充电", RGB(255, 0, 0), 3},
      {"double changes nothing", {5166}, CVxkData(2.5, Id(kDev, 6, 5166)), volt, "?", RGB(0, 0, 0), 2},
      {"BYTE changes nothing", {5166}, CVxkData(static_cast<unsigned char>(2), Id(kDev, 6, 5166)), volt, "?",
       RGB(0, 0, 0), 2},
      {"text is shown as it is", {5166}, CVxkData("N/A", Id(kDev, 6, 5166)), volt, "N/A", RGB(0, 0, 230), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plug->Show(0, kDev + 100, 3, 5);
    plug->Show(0, kDev, 3, 5);
    Feed(Presence(c.present));
    plug->OnData(c.item);
    EXPECT_EQ(Cell(c.key), c.text);
    auto* data = List().RowOf(c.key)->m_pData.get();
    EXPECT_EQ(data->m_textColours[0], c.colour);
    EXPECT_EQ(List().GetItemImage(List().RowOf(c.key)), c.image);
  }
  // No status query per value: the rows were read once.
  ASSERT_EQ(db.Execute("delete from t_status"), "");
  Feed(Presence({37892}));
  plug->OnData(Short(37892, 1));
  EXPECT_EQ(Cell(fault), "故障");

  // Screens: an alarm row and unknown values.
  plug->Show(0, kDev + 100, 3, 5);
  plug->Show(0, kDev, 3, 5);
  for (int i = 1; i < List().GetItemCount(); ++i) {
    auto* row = List().GetRowAt(i);
    if (List().IsCollapsed(row)) List().Expand(row, i);
  }
  Feed(Presence({5165, 5166, 5167, 37892}));
  Feed({Long(5165, 5000), Long(5166, 2205), Long(5167, 2198), Short(37892, 1)});
  EXPECT_TRUE(wtest::SaveScreenshot(*plug, "Wtx_PemticPW_list_page"));
}

}  // namespace
}  // namespace diagtest
