#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "VxGUI/MainWindow.h"
#include "VxGUI/Prompt.h"
#include "VxGUI/WindowBridge.h"
#include "WattloreTesting/AnsweringPrompt.h"

namespace {

TEST(MainWindow, GoesWithItsWidget) {
  auto widget = std::make_unique<QWidget>();
  auto* bridge = new vxgui::WindowBridge(widget.get(), nullptr);
  vxgui::SetMainWindow(widget.get(), bridge->Handle());
  EXPECT_EQ(vxgui::MainWindow(), widget.get());
  EXPECT_EQ(vxgui::MainWindowHandle(), bridge->Handle());
  widget.reset();
  EXPECT_EQ(vxgui::MainWindow(), nullptr);
  EXPECT_EQ(vxgui::MainWindowHandle(), nullptr);
  vxgui::SetMainWindow(nullptr, nullptr);
}

TEST(Prompt, InstalledPromptAnswersInTurnWithTheProgramCaption) {
  wtest::AnsweringPrompt prompt;
  prompt.Answer(IDCANCEL);
  prompt.Answer(IDNO);
  EXPECT_EQ(vxgui::MessageBox("first", nullptr, MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(vxgui::MessageBox("second", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(vxgui::MessageBox("third"), IDOK);
  ASSERT_EQ(prompt.Boxes().size(), 3u);
  EXPECT_EQ(prompt.Boxes()[0].caption, "WattloreSE");
  EXPECT_EQ(prompt.Boxes()[1].caption, "Question");
  EXPECT_EQ(prompt.Boxes()[1].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"first", "second", "third"}));
  prompt.AnswerFile(std::string("/tmp/x.csv"));
  EXPECT_EQ(vxgui::CPrompt::Current().SaveFileName("Save", "x", "Excel (*.csv)"), std::optional<std::string>("/tmp/x.csv"));
  EXPECT_EQ(vxgui::CPrompt::Current().OpenFileName("Open", "", ""), std::nullopt);
}

}  // namespace

namespace {

// The real prompt: a modal box with the caption, text and buttons asked for.
TEST(Prompt, RealBoxShowsTheProgramCaptionAndMapsItsButtons) {
  struct {
    const char* caption;
    UINT type;
    QMessageBox::StandardButton press;
    int answer;
    const char* title;
  } cases[] = {{nullptr, MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL, "WattloreSE"},
               {nullptr, MB_OKCANCEL, QMessageBox::Ok, IDOK, "WattloreSE"},
               {"Error", MB_OK | MB_ICONSTOP, QMessageBox::Ok, IDOK, "Error"},
               {"Question", MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO, "Question"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      box->button(c.press)->click();
    });
    EXPECT_EQ(vxgui::CPrompt::Current().MessageBox("Line <b>one</b>", c.caption, c.type), c.answer);
    EXPECT_EQ(title.toStdString(), c.title);
    EXPECT_EQ(text.toStdString(), "Line <b>one</b>");
    EXPECT_EQ(icon, (c.type & 0xF0) == MB_ICONSTOP       ? QMessageBox::Critical
                    : (c.type & 0xF0) == MB_ICONQUESTION ? QMessageBox::Question
                                                         : QMessageBox::NoIcon);
  }
}

}  // namespace
