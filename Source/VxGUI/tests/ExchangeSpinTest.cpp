#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <climits>

#include "VxGUI/Exchange.h"
#include "VxGUI/SpinButtonCtrl.h"
#include "VxTranslate/VxTranslate.h"
#include "WattloreTesting/AnsweringPrompt.h"
#include "WattloreTesting/TestSupport.h"

namespace {

const char* kNotInteger = "Please enter an integer.";
const char* kNotNumber = "Please enter a number.";

TEST(ExchangeInt, ReadsWholeNumbersAndRefusesTheRest) {
  struct {
    const char* typed;
    int lo, hi;
    bool ok;
    int value;
    const char* box;
  } cases[] = {
      {"42", 0, 100, true, 42, nullptr},
      {"  7 ", 0, 100, true, 7, nullptr},
      {"+5", 0, 100, true, 5, nullptr},
      {"0", 0, 100, true, 0, nullptr},
      {"100", 0, 100, true, 100, nullptr},
      {"-1", 0, 2147483647, false, 0, "Please enter an integer between 0 and 2147483647."},
      {"101", 0, 100, false, 0, "Please enter an integer between 0 and 100."},
      {"99999999999999999999999", 0, 100, false, 0, "Please enter an integer between 0 and 100."},
      {"", 0, 100, false, 0, kNotInteger},
      {"12abc", 0, 100, false, 0, kNotInteger},
      {"1.5", 0, 100, false, 0, kNotInteger},
      {"1 2", 0, 100, false, 0, kNotInteger},
      {"-", 0, 100, false, 0, kNotInteger},
      {"0x10", 0, 100, false, 0, kNotInteger},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    wtest::AnsweringPrompt prompt;
    QLineEdit edit;
    edit.setText(c.typed);
    int value = -77;
    EXPECT_EQ(vxgui::ExchangeInt(&edit, value, c.lo, c.hi), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -77);
    if (c.box) {
      ASSERT_EQ(prompt.Texts(), std::vector<std::string>{c.box});
      EXPECT_EQ(prompt.Boxes()[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
      EXPECT_EQ(edit.text().toStdString(), c.typed);  // the typed text stays for the operator
      EXPECT_EQ(edit.selectedText().toStdString(), edit.text().toStdString());
    } else {
      EXPECT_TRUE(prompt.Texts().empty());
    }
  }
}

TEST(ExchangeInt, WithoutBoundsTakesAnyInt) {
  struct {
    const char* typed;
    bool ok;
    int value;
  } cases[] = {{"-2147483648", true, INT_MIN}, {"2147483647", true, INT_MAX}, {"2147483648", false, 0},
               {"-2147483649", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    wtest::AnsweringPrompt prompt;
    QLineEdit edit(c.typed);
    int value = 3;
    EXPECT_EQ(vxgui::ExchangeInt(&edit, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 3);
    EXPECT_EQ(prompt.Texts(), c.ok ? std::vector<std::string>{} : std::vector<std::string>{kNotInteger});
  }
}

TEST(ExchangeInt, TranslatedBoundsMessageIsNeverAFormat) {
  wtest::TempProgramFolder folder;
  folder.WriteFile("Test.lng", "|Please enter an integer between %d and %d.||%s: von %d bis %d!|");
  ASSERT_EQ(SetLocalLang("Test"), 1);
  wtest::AnsweringPrompt prompt;
  QLineEdit edit("5000");
  int value = 0;
  EXPECT_FALSE(vxgui::ExchangeInt(&edit, value, 1, 1000));
  EXPECT_EQ(prompt.Texts(), std::vector<std::string>{"%s: von 1 bis 1000!"});
  folder.WriteFile("Test.lng", "|Please enter an integer between %d and %d.||Please enter an integer between %d and %d.|");
  SetLocalLang("Test");
}

TEST(ExchangeFloat, ReadsDecimalNumbers) {
  struct {
    const char* typed;
    bool ok;
    double value;
  } cases[] = {{"3.25", true, 3.25}, {" -0.5 ", true, -0.5}, {"1e3", true, 1000.0}, {"12", true, 12.0},
               {"", false, 0}, {"abc", false, 0}, {"1,5", false, 0}, {"inf", false, 0}, {"nan", false, 0},
               {"0x1p3", false, 0}, {"1e999", false, 0}, {"2.", true, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    wtest::AnsweringPrompt prompt;
    QLineEdit edit(c.typed);
    double value = 9.0;
    EXPECT_EQ(vxgui::ExchangeFloat(&edit, value), c.ok);
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : 9.0);
    EXPECT_EQ(prompt.Texts(), c.ok ? std::vector<std::string>{} : std::vector<std::string>{kNotNumber});
  }
  wtest::AnsweringPrompt prompt;
  QLineEdit big("1e300");
  float f = 1.0f;
  EXPECT_FALSE(vxgui::ExchangeFloat(&big, f));
  EXPECT_EQ(f, 1.0f);
}

TEST(SpinButtonCtrl, StepsWithinItsRangeAndLeavesTypedTextAlone) {
  struct {
    const char* typed;
    int lo, hi;
    bool wrap;
    int delta;
    const char* shown;
  } cases[] = {
      {"5", 1, 1000, false, 1, "6"},
      {"5", 1, 1000, false, -1, "4"},
      {"1000", 1, 1000, false, 1, "1000"},
      {"1", 1, 1000, false, -1, "1"},
      {"1000", 1, 1000, true, 1, "1"},
      {"1", 1, 1000, true, -1, "1000"},
      {"5000", 1, 1000, false, 1, "1000"},
      {"5000", 1, 1000, false, -1, "999"},
      {"-20", 1, 1000, false, 1, "2"},
      {"99999999999999", 1, 1000, false, 1, "1000"},
      {"120", 1000, 1, false, 1, "121"},  // bounds given the other way round
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.wrap ? " wrap " : " ") + std::to_string(c.delta));
    QWidget host;
    auto* edit = new QLineEdit(&host);
    vxgui::CSpinButtonCtrl spin(&host);
    spin.SetBuddy(edit);
    spin.SetRange(c.lo, c.hi);
    spin.SetWrap(c.wrap);
    edit->setText(c.typed);
    EXPECT_EQ(edit->text().toStdString(), c.typed);
    (c.delta > 0 ? spin.UpButton() : spin.DownButton())->click();
    EXPECT_EQ(edit->text().toStdString(), c.shown);
  }
}

TEST(SpinButtonCtrl, ArrowKeysInTheBuddyStepUnlessDisabled) {
  QWidget host;
  auto* edit = new QLineEdit(&host);
  auto* spin = new vxgui::CSpinButtonCtrl(&host);
  spin->SetBuddy(edit);
  spin->SetRange(1, 1000);
  EXPECT_EQ(spin->SetPos(2000), 1);  // the range moved the position to 1
  EXPECT_EQ(edit->text(), "1000");
  edit->setText("17");
  EXPECT_EQ(spin->GetPos(), 17);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &down);
  EXPECT_EQ(edit->text(), "16");
  spin->setEnabled(false);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &up);
  EXPECT_EQ(edit->text(), "16");
  edit->setText("no number");
  EXPECT_EQ(spin->GetPos(), 16);  // the last position it set
}

}  // namespace
