#include <gtest/gtest.h>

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
