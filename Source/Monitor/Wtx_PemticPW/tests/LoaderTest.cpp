// The module as the monitor loads it: found by its type row's library name in the
// program folder, loaded by the view's loader, shown through the view, with values of
// the device published on the monitor channel.
#include <filesystem>

#include "DiagramFixture.h"
#include "VxPlatform/ProgramFolder.h"
#include "WattloreSEView.h"

namespace diagtest {
namespace {

class DiagramLoaderTest : public DiagramTest {
 protected:
  void Send(const std::vector<CVxkData>& items) {
    CVxkDataGroup g;
    for (const CVxkData& item : items) g.Add(item);
    ASSERT_EQ(service->SendMsg(g, 0), 1);
  }
  // A property of the placed control `id` of `page`, as the control holds it.
  static CVxValue Drawn(QWidget* page, int id, DISPID dispid) {
    CVxValue v;
    if (auto* c = page->findChild<CVxControl*>(QString::number(id))) c->GetProperty(dispid, v);
    return v;
  }
};

TEST_F(DiagramLoaderTest, TheViewLoadsTheModuleAndValuesOnTheChannelReachThePage) {
  DIAGRAM_DATABASE(server, db);
  ASSERT_EQ(db.Execute("insert into t_ambrel (ab_id,ab_name,ab_t_id,a_id,ab_ip,ab_enable) values "
                       "(8,'备用 UPS',20,3001,'127.0.0.18',1)"),
            "");
  Prepare(server, db.Name());
  std::filesystem::copy_file(PEMTIC_MODULE, folder_.File("Wtx_PemticPW.so"));
  const std::optional<std::string> path = PlugLibraryPath(vxp::ProgramFolder(), "Wtx_PemticPW");
  ASSERT_TRUE(path.has_value());

  CWattloreSEView host;
  host.resize(1000, 664);
  ASSERT_TRUE(host.LoadPlug(kType, *path));
  ASSERT_EQ(host.m_arrPlug.size(), 1u);
  QWidget* status = host.m_arrPlug[0].pObj->GetStatusWnd();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->objectName(), "1004");
  QWidget* container = status->parentWidget();
  EXPECT_TRUE(container->isHidden());
  host.show();
  host.ShowDevView(kDev, -13, 1, kType, 1);
  ASSERT_FALSE(container->isHidden());
  EXPECT_FALSE(status->isHidden());
  EXPECT_EQ(container->geometry(), QRect(0, 0, 1000, 640));

  // Presence, the load, a battery failure and bypass work; then the same codes of the
  // other device, which must change nothing.
  Send(Presence({0x1431, 0x9404, 0x9442}));
  Send({Long(0x1431, 58), Short(0x9404, 1), Short(0x9442, 1), Short(0x1005, 0, 15)});
  ASSERT_TRUE(wtest::SpinUntil([&] {
    return Drawn(status, 1084, 1).num == 4 && Drawn(status, 1058, 2).num == 2 && Drawn(status, 1055, 2).text == "58%";
  }));
  EXPECT_EQ(Drawn(status, 1059, 2).num, 1) << "bypass to load";
  EXPECT_EQ(Drawn(status, 1099, 1).num, 5) << "link up";
  Send({Long(0x1431, 99, 6, 8), Short(0x9404, 0, 6, 8), Short(0x1005, 1, 15, 8)});
  // A later value of this device marks that the other device's group was handled.
  Send({Long(0x1431, 60)});
  ASSERT_TRUE(wtest::SpinUntil([&] { return Drawn(status, 1055, 2).text == "60%"; }));
  EXPECT_EQ(Drawn(status, 1084, 1).num, 4);
  EXPECT_EQ(Drawn(status, 1099, 1).num, 5);
  EXPECT_TRUE(wtest::SaveScreenshot(*container, "Wtx_PemticPW_monitor_view"));

  // The module's pictures: the degree-Celsius sign in place of a unit text, and the
  // list's rows (the list is created only with them; without, its page shows the
  // failure box).
  const QImage celsius(":/Wtx_PemticPW/1012.png");
  ASSERT_FALSE(celsius.isNull());
  for (const char* unit : {"1093", "1105"}) {
    auto* label = status->findChild<QLabel*>(unit);
    ASSERT_NE(label, nullptr) << unit;
    EXPECT_EQ(label->pixmap().toImage().convertToFormat(celsius.format()), celsius) << unit;
    EXPECT_TRUE(label->text().isEmpty()) << unit;
  }
  host.ShowDevView(kDev, -13, 1, kType, 3);
  EXPECT_FALSE(container->findChild<QWidget*>("1006")->isHidden());
  EXPECT_TRUE(prompt.Texts().empty()) << prompt.Texts().front();
  EXPECT_TRUE(wtest::SaveScreenshot(*container, "Wtx_PemticPW_monitor_view_list"));
  host.ShowDevView(kDev, -13, 1, kType, 1);

  // The other device on show: its page starts from the link-lost state and takes its
  // own values.
  host.ShowDevView(8, -13, 1, kType, 1);
  Send(Presence({0x1431}, 8));
  Send({Long(0x1431, 7, 6, 8)});
  ASSERT_TRUE(wtest::SpinUntil([&] { return Drawn(status, 1055, 2).text == " 7%"; }));
  EXPECT_EQ(Drawn(status, 1063, 1).num, 3);
  EXPECT_EQ(Drawn(status, 1084, 1).num, 6);

  host.ShowDevView(kDev, -10, 1, 0, 0);
  EXPECT_TRUE(container->isHidden()) << "another page of the view hides the diagram";
  host.OnDestroy();
}

}  // namespace
}  // namespace diagtest
