#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include "VxTranslate/TranslateWindow.h"
#include "WattloreTesting/TestSupport.h"

namespace {

class TranslateWindowTest : public wtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    folder_.WriteFile("wnd.lng",
                      "|Settings||Einstellungen|\n"
                      "|Port:||Anschluss:|\n"
                      "|Apply||Übernehmen|\n"
                      "|typed text||getippt|\n"
                      "|Notes||Notizen|\n"
                      "|Daily||Täglich|\n"
                      "|Weekly||Wöchentlich|\n"
                      "|Options||Optionen|\n"
                      "|Enabled||Aktiv|\n"
                      "|Tab one||Reiter eins|\n"
                      "|Child window||Kindfenster|\n"
                      "|&File\tCtrl+F||&Datei\tStrg+F|\n"
                      "|&Recent||&Zuletzt|\n"
                      "|First||Erste|\n"
                      "|&Help||&Hilfe|\n"
                      "|About||Über|\n");
    ASSERT_EQ(SetLocalLang("wnd"), 1);
  }
};

TEST_F(TranslateWindowTest, DialogIsTranslatedByTheRules) {
  QDialog dialog;
  dialog.setWindowTitle("Settings");
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel("Port:");
  auto* button = new QPushButton("Apply");
  auto* edit = new QLineEdit("typed text");
  auto* notes = new QTextEdit("Notes");
  auto* combo = new QComboBox;
  combo->addItem("Daily", 7);
  combo->addItem("Weekly");
  combo->addItem("Monthly", 9);
  combo->addItem("");
  combo->setCurrentIndex(1);
  auto* group = new QGroupBox("Options");
  auto* check = new QCheckBox("Enabled", group);
  auto* tabs = new QTabBar;
  tabs->addTab("Tab one");
  for (QWidget* w : std::initializer_list<QWidget*>{label, button, edit, notes, combo, group, tabs})
    layout->addWidget(w);
  QDialog child(&dialog);
  child.setWindowTitle("Child window");
  int selectionSignals = 0;
  QObject::connect(combo, &QComboBox::currentIndexChanged, [&] { ++selectionSignals; });
  QObject::connect(combo, &QComboBox::currentTextChanged, [&] { ++selectionSignals; });

  EXPECT_EQ(TranslateWindow(&dialog), 1);

  EXPECT_EQ(dialog.windowTitle(), "Einstellungen");
  EXPECT_EQ(label->text(), "Anschluss:");
  EXPECT_EQ(button->text(), "Übernehmen");
  EXPECT_EQ(group->title(), "Optionen");
  EXPECT_EQ(check->text(), "Aktiv");
  // User input and tab bars stay; a window of its own translates itself.
  EXPECT_EQ(edit->text(), "typed text");
  EXPECT_EQ(notes->toPlainText(), "Notes");
  EXPECT_EQ(tabs->tabText(0), "Tab one");
  EXPECT_EQ(child.windowTitle(), "Child window");

  ASSERT_EQ(combo->count(), 4);
  const QString texts[] = {"Täglich", "Wöchentlich", "Monthly", ""};
  const QVariant data[] = {7, QVariant(), 9, QVariant()};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(combo->itemText(i), texts[i]) << i;
    EXPECT_EQ(combo->itemData(i), data[i]) << i;
  }
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(selectionSignals, 0);
  EXPECT_EQ(TranslateWindow(nullptr), 0);
}

TEST_F(TranslateWindowTest, MenusKeepTheirItemsAndSubMenus) {
  QMenu menu;
  QAction* file = menu.addAction("&File\tCtrl+F");
  file->setData(32771);
  QAction* separator = menu.addSeparator();
  QMenu* recent = menu.addMenu("&Recent");
  QAction* first = recent->addAction("First");
  first->setData(5);
  QAction* plain = menu.addAction("Untranslated");

  EXPECT_EQ(TranslateMenu(&menu), 1);

  ASSERT_EQ(menu.actions().size(), 4);
  EXPECT_EQ(menu.actions()[0], file);
  EXPECT_EQ(file->text(), "&Datei\tStrg+F");
  EXPECT_EQ(file->data(), 32771);
  EXPECT_TRUE(separator->isSeparator());
  EXPECT_EQ(menu.actions()[2]->menu(), recent);
  EXPECT_EQ(recent->title(), "&Zuletzt");
  EXPECT_EQ(first->text(), "Erste");
  EXPECT_EQ(first->data(), 5);
  EXPECT_EQ(plain->text(), "Untranslated");
  EXPECT_EQ(TranslateMenu(static_cast<QMenu*>(nullptr)), 0);
}

TEST_F(TranslateWindowTest, MenuBarIsTranslatedWithItsMenus) {
  QMenuBar bar;
  QMenu* help = bar.addMenu("&Help");
  QAction* about = help->addAction("About");
  EXPECT_EQ(TranslateMenu(&bar), 1);
  EXPECT_EQ(help->title(), "&Hilfe");
  EXPECT_EQ(about->text(), "Über");
  EXPECT_EQ(TranslateMenu(static_cast<QMenuBar*>(nullptr)), 0);
}

}  // namespace
