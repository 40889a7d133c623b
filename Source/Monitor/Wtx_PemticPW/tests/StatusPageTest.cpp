// The status page with the real pipe controls: power states, lists, lamps,
// percentages and the environment readings.
#include "ControlKit/StockFontPage.h"
#include "DiagramFixture.h"

namespace diagtest {
namespace {

using WtxPemtic::CDiagramStatusDlg;

class DiagramStatusTest : public DiagramTest {
 protected:
  CDiagramStatusDlg& Page() { return *plug->StatusPage(); }
  // The pipes' FlowType as the controls hold it, then the state picture.
  std::vector<long> Drawn() {
    return {Page().FlowType(1058), Page().FlowType(1059), Page().FlowType(1060), Page().StatePicture()};
  }
};

TEST_F(DiagramStatusTest, PowerStatesFollowTheStateCodes) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  ASSERT_NE(Page().findChild<CVxControl*>("1058"), nullptr) << "the pipe library is registered";
  EXPECT_EQ(Page().PowerState(), 3);
  struct Step {
    UINT code;
    short value;
    int state;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"link lost beats offline", {{0x941F, 1, 5}, {0x1005, 1, 3}, {0x1005, 0, 5}}},
      {"the code just received beats priority",
       {{0x9410, 1, 4}, {0x9442, 1, 2}, {0x9412, 0, 4}, {0x9410, 0, 2}, {0x9442, 0, 0}}},
      {"lowest priority number among the rest", {{0x9412, 1, 1}, {0x9442, 1, 2}, {0x9410, 1, 4}, {0x9410, 0, 1}}},
      {"a value other than 1 is inactive", {{0x941F, 2, 0}, {0x9412, 1, 1}, {0x9412, -1, 0}}},
      {"offline beats the code just received", {{0x941F, 1, 5}, {0x9442, 1, 5}, {0x941F, 0, 2}}},
  };
  static const std::map<int, std::vector<long>> kDrawn = {
      {0, {0, 0, 1, -1}}, {1, {3, 0, 0, -1}}, {2, {2, 1, 1, -1}},
      {3, {3, 2, 2, 3}},  {4, {3, 2, 2, 2}},  {5, {3, 2, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page().Clear();
    for (const Step& s : c.steps) {
      plug->OnData(Short(s.code, s.value));
      EXPECT_EQ(Page().PowerState(), s.state) << std::hex << s.code << " = " << s.value;
      EXPECT_EQ(Drawn(), kDrawn.at(s.state));
    }
  }
  // Screens of every state.
  const std::vector<std::pair<UINT, int>> shots = {{0x9442, 0}, {0x9412, 1}, {0x9442, 2}, {0x1005, 3},
                                                   {0x9410, 4}, {0x941F, 5}};
  Feed(Presence({0x142D, 0x142E, 0x1425, 0x1422, 0x1423, 0x1436, 0x1431, 127, 0x9404, 0x9400, 0x9411}));
  Feed({Long(0x142D, 5000), Long(0x142E, 2205), Long(0x1425, 2198), Long(0x1422, 455), Long(0x1423, 2716),
        Long(0x1436, 2200), Long(0x1431, 46), Long(127, 253), Short(0x9404, 1), Short(0x9400, 0), Short(0x9411, 0)});
  for (auto [code, state] : shots) {
    Page().Clear();
    Feed(Presence({0x142D, 0x142E, 0x1425, 0x1422, 0x1423, 0x1436, 0x1431, 127, 0x9404, 0x9400, 0x9411}));
    Feed({Long(0x142D, 5000), Long(0x142E, 2205), Long(0x1425, 2198), Long(0x1422, 455), Long(0x1423, 2716),
          Long(0x1436, 2200), Long(0x1431, 46), Long(127, 253), Short(0x9404, 1), Short(0x9400, 0), Short(0x9411, 0)});
    plug->OnData(Short(code, state == 0 ? 0 : 1));
    ASSERT_EQ(Page().PowerState(), state);
    EXPECT_TRUE(wtest::SaveScreenshot(*plug, "Wtx_PemticPW_status_state" + std::to_string(state)));
  }
}

TEST_F(DiagramStatusTest, EveryCaptionIsWhole) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  // The boxes draw their texts in their stored fonts, inside the box.
  struct Box {
    int id;
    const char* text;  // the x and font property names follow from it
    const char* x;
    const char* font;
  } boxes[] = {{1053, "FirstText", "FirstTextX", "FirstTextFont"}, {1057, "FirstText", "FirstTextX", "FirstTextFont"},
               {1054, "FirstText", "FirstTextX", "FirstTextFont"}, {1055, "FirstText", "FirstTextX", "FirstTextFont"},
               {1055, "SecondText", "SecondTextX", "SecondTextFont"}, {1062, "FirstText", "FirstTextX", "FirstTextFont"},
               {1062, "SecondText", "SecondTextX", "SecondTextFont"}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(std::to_string(b.id) + " " + b.text);
    auto* c = Page().findChild<CVxControl*>(QString::number(b.id));
    ASSERT_NE(c, nullptr);
    CVxValue text, x;
    ASSERT_TRUE(c->GetProperty(c->GetDispMap().Find(b.text)->dispid, text) == S_OK);
    ASSERT_TRUE(c->GetProperty(c->GetDispMap().Find(b.x)->dispid, x) == S_OK);
    tagVxFont font;
    ASSERT_TRUE(dynamic_cast<IVxFontProperties*>(c)->GetFontProperty(b.font, font));
    const int right = int(x.num) + QFontMetrics(font.ToQFont()).horizontalAdvance(QString::fromStdString(text.text));
    EXPECT_LE(right, c->width()) << text.text;
  }
  // The curve page's legends keep their stored font once shown.
  plug->SetView(2);
  for (int id = 1039; id <= 1047; ++id) {
    auto* legend = plug->CurvePage()->findChild<CVxControl*>(QString::number(id));
    ASSERT_NE(legend, nullptr) << id;
    ASSERT_TRUE(legend->isVisible()) << id;
    tagVxFont font;
    ASSERT_TRUE(dynamic_cast<IVxFontProperties*>(legend)->GetFontProperty("LegendFont", font));
    EXPECT_EQ(font.size, 82400) << id;
  }
  plug->SetView(1);
  // The lamp captions hold their text and keep clear of the next lamp.
  const QList<CVxControl*> controls = Page().findChildren<CVxControl*>();
  for (int id = 1108; id <= 1125; ++id) {
    auto* label = Page().findChild<QLabel*>(QString::number(id));
    ASSERT_NE(label, nullptr) << id;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
    for (const CVxControl* c : controls)
      EXPECT_FALSE(label->geometry().intersects(c->geometry()))
          << label->text().toStdString() << " covers " << c->objectName().toStdString();
  }
}

TEST_F(DiagramStatusTest, PercentagesRoundUpAndShowUnknownWithoutPresence) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  struct Case {
    UINT code;
    long value;
    bool present;
    std::string text;
  } cases[] = {
      {0x1422, 455, true, "46%"},  // x 0.1 = 45.5
      {0x1422, 450, true, "45%"},  // exactly 45: not raised
      {0x1422, 1000, true, "100%"},
      {0x1431, 5, true, " 5%"},  // factor 1
      {0x1431, 0, true, " 0%"},
      {0x1422, 455, false, "?%"},
      {0x1431, 5, false, "?%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.value));
    plug->Show(0, kDev + 100, 1, 5);
    plug->Show(0, kDev, 1, 5);
    if (c.present) Feed(Presence({static_cast<int>(c.code)}));
    plug->OnData(Long(c.code, c.value));
    EXPECT_EQ(c.code == 0x1422 ? Page().BatteryText() : Page().LoadText(), c.text);
  }
}

TEST_F(DiagramStatusTest, AlarmLampsAndTheLinkLamp) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  struct Case {
    const char* what;
    std::vector<int> present;
    std::vector<CVxkData> items;
    int lamp;
    long picture;
  } cases[] = {
      {"absent is grey", {}, {Short(0x9400, 1)}, 1082, 6},
      {"present and 1 is red", {0x9400}, {Short(0x9400, 1)}, 1082, 4},
      {"present and 0 is green", {0x9400}, {Short(0x9400, 0)}, 1082, 5},
      {"present and 2 is green", {0x9400}, {Short(0x9400, 2)}, 1082, 5},
      {"link lamp without presence, lost", {}, {Short(0x1005, 1)}, 1099, 4},
      {"link lamp without presence, up", {}, {Short(0x1005, 0)}, 1099, 5},
      {"two codes, one lamp: the last wins", {0x9404, 0x9414}, {Short(0x9404, 1), Short(0x9414, 0)}, 1084, 5},
      {"two codes, one lamp: the other order", {0x9404, 0x9414}, {Short(0x9414, 0), Short(0x9404, 1)}, 1084, 4},
      {"another device changes nothing", {0x9420}, {Short(0x9420, 1, 6, kDev + 1)}, 1089, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plug->Show(0, kDev + 100, 1, 5);
    plug->Show(0, kDev, 1, 5);
    EXPECT_EQ(Page().LampPicture(c.lamp), 6) << "a new device starts grey";
    Feed(Presence(c.present));
    Feed(c.items);
    EXPECT_EQ(Page().LampPicture(c.lamp), c.picture);
  }
}

TEST_F(DiagramStatusTest, ListValuesGoToTheRowOfTheirKindAndCode) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  const auto* list0 = Page().List(0);
  const int row = Page().Row(0, (6u << 16) | 0x142E);
  ASSERT_GE(row, 0);
  EXPECT_EQ(list0->GetRow(row)->name, "输入电压 1");
  EXPECT_EQ(list0->GetRow(row)->unit, "V");
  EXPECT_EQ(list0->GetRow(row)->value, "?");
  EXPECT_NE(Page().Row(0, (5u << 16) | 0x142E), row) << "the rating of the code has a row of its own";
  EXPECT_EQ(Page().Row(0, (4u << 16) | 0x142E), -1);
  EXPECT_EQ(Page().Row(0, (6u << 16) | 0x1431), -1) << "not a parameter of this list";
  EXPECT_EQ(list0->GetRow(row)->nameBack, RGB(192, 192, 192));
  EXPECT_EQ(list0->GetRow(row)->valueText, RGB(0, 0, 255));

  struct Case {
    const char* what;
    std::vector<int> present;
    CVxkData item;
    std::string text;
  } cases[] = {
      {"present", {0x142E}, Long(0x142E, 2205), "220.50"},
      {"absent", {}, Long(0x142E, 2205), "?"},
      {"a rating of the same code finds no row", {0x142E}, Long(0x142E, 1, 5), "?"},
      {"another device", {0x142E}, Long(0x142E, 1, 6, kDev + 1), "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plug->Show(0, kDev + 100, 1, 5);
    plug->Show(0, kDev, 1, 5);
    Feed(Presence(c.present));
    plug->OnData(c.item);
    EXPECT_EQ(list0->GetRow(row)->value, c.text);
  }
  // The lists sit inside their frames, clear of the frame's pointer.
  const struct {
    int list;
    const char* arrow;
    int side;  // 0 bottom, 1 right, 2 left
  } docks[] = {{0, "1064", 0}, {1, "1065", 0}, {2, "1067", 2}, {3, "1066", 1}};
  for (const auto& d : docks) {
    auto* arrow = Page().findChild<CVxControl*>(d.arrow);
    ASSERT_NE(arrow, nullptr) << d.arrow;
    CVxValue tip;
    ASSERT_EQ(arrow->GetProperty(1, tip), S_OK);
    const int t = static_cast<int>(tip.num);
    QRect expected = arrow->rect().adjusted(3, 3, -3, -3);
    if (d.side == 0) expected.setBottom(arrow->rect().bottom() - (t + 2));
    if (d.side == 1) expected.setRight(arrow->rect().right() - (t + 2));
    if (d.side == 2) expected.setLeft(t + 3);
    EXPECT_EQ(Page().List(d.list)->parentWidget(), arrow) << d.arrow;
    EXPECT_EQ(Page().List(d.list)->geometry(), expected) << d.arrow;
  }
  // Each list holds only its own parameters.
  EXPECT_GE(Page().Row(1, (6u << 16) | 0x1425), 0);
  EXPECT_GE(Page().Row(2, (6u << 16) | 0x1422), 0);
  EXPECT_GE(Page().Row(3, (6u << 16) | 0x1436), 0);
  EXPECT_EQ(Page().Row(3, (6u << 16) | 0x1422), -1);
}

TEST_F(DiagramStatusTest, EnvironmentReadingsShowOnlyWhenPresent) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  EXPECT_FALSE(Page().EnvironmentShown(1078));
  Feed(Presence({127}));
  plug->OnData(Long(127, 253));
  EXPECT_TRUE(Page().EnvironmentShown(1078));
  EXPECT_EQ(Page().EnvironmentText(1078), "25.30");
  EXPECT_FALSE(Page().EnvironmentShown(1080)) << "only the reading of that code";
  EXPECT_TRUE(wtest::SaveScreenshot(*plug, "Wtx_PemticPW_status_environment_shown"));
  // A device change resets the readings by their presence, which a new device lacks.
  plug->Show(0, kDev + 100, 1, 5);
  EXPECT_FALSE(Page().EnvironmentShown(1078));
  EXPECT_TRUE(wtest::SaveScreenshot(*plug, "Wtx_PemticPW_status_environment_hidden"));
}

TEST_F(DiagramStatusTest, ClearResetsValuesLampsAndState) {
  DIAGRAM_DATABASE(server, db);
  Prepare(server, db.Name());
  Open();
  Feed(Presence({0x142E, 0x1422, 0x9400}));
  Feed({Long(0x142E, 2205), Long(0x1422, 455), Short(0x9400, 1), Short(0x9412, 1)});
  ASSERT_EQ(Page().PowerState(), 1);
  Page().Clear();
  const int row = Page().Row(0, (6u << 16) | 0x142E);
  EXPECT_EQ(Page().List(0)->GetRow(row)->value, "?");
  EXPECT_EQ(Page().BatteryText(), "?%");
  EXPECT_EQ(Page().LoadText(), "?%");
  EXPECT_EQ(Page().LampPicture(1082), 6);
  EXPECT_EQ(Page().PowerState(), 3);
  EXPECT_EQ(Drawn(), (std::vector<long>{3, 2, 2, 3}));
  // The old 0x9412 = 1 is forgotten: the next code starts alone.
  plug->OnData(Short(0x9442, 0));
  EXPECT_EQ(Page().PowerState(), 0);
}

}  // namespace
}  // namespace diagtest
