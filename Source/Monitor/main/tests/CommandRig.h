// A started frame whose view and tree are recording stand-ins, with the login and the
// selections the command tests need.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "LoginDlg.h"
#include "MonitorFixture.h"
#include "MonitorIds.h"
#include "StatesRig.h"

namespace mtest {

class CommandTest : public MonitorTest {
 protected:
  void TearDown() override {
    if (frame && !frame->IsDestroyed()) {
      PostMessage(frame->Handle(), WM_CLOSE, CLOSE_QUIETLY, 0);
      wtest::SpinUntil([&] { return frame->IsDestroyed(); });
    }
    frame.reset();
    MonitorTest::TearDown();
  }

  // The frame on `db`, with the administrator's password "s3cret"; the service's mark
  // is taken unless a real service holds it.
  void StartFrame(const wtest::TestDatabase& server, wtest::SchemaDatabase& db, const std::string& more = "",
                  bool takeMark = true) {
    WriteSettings(server, db.Name(), more);
    ASSERT_EQ(db.Execute("update t_user set u_password='" + EncodePassword("s3cret") + "' where u_id=1"), "");
    if (takeMark) TakeServiceMark();
    frame = std::make_unique<CMainFrame>();
    ASSERT_EQ(frame->Create(), 0);
    prompt.Clear();  // the boxes of the seeded plug-ins, which the test folder lacks
    frame->SetMonitorView(&view);
    frame->SetDeviceTree(&tree);
  }

  // The next modal dialog is handed to `act` once its loop runs; the names of the
  // dialogs met are kept ("" when none was open).
  void WhenModal(std::function<void(QDialog*)> act) {
    QTimer::singleShot(0, [this, act] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      met.push_back(dlg ? dlg->objectName().toStdString() : "");
      if (dlg) act(dlg);
    });
  }
  static void CloseDialog(QDialog* dlg) { dlg->reject(); }

  void LogIn() {
    WhenModal([](QDialog* dlg) {
      dlg->findChild<QLineEdit*>(QString::number(CLoginDlg::IDC_PASSWORD))->setText("s3cret");
      dlg->findChild<QPushButton*>(QString::number(IDOK))->click();
    });
    frame->OnCommand(ID_SYS_LOGIN, 0);
    ASSERT_EQ(frame->CurrentUser(), 1);
  }

  // A selection without a change of the view, as the tree makes it.
  void Select(int id, int type = 0) {
    if (frame->CurrentID() == id) frame->OnCommand(0x2FFFD, id == 3000 ? 3001 : 3000);
    frame->OnCommand(0x2FFFD, (type << 16) | id);
  }

  // Every item of the command in the menus, the tool bar and the tray menu.
  std::vector<QAction*> Actions(UINT id) {
    std::vector<QAction*> found;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
      for (QAction* a : actions) {
        if (a->menu())
          walk(a->menu()->actions());
        else if (!a->isSeparator() && a->data().toUInt() == id)
          found.push_back(a);
      }
    };
    walk(frame->menuBar()->actions());
    walk(frame->ToolBar()->actions());
    walk(frame->TrayMenu()->actions());
    return found;
  }

  // The checked tool bar buttons.
  std::vector<UINT> PressedButtons() {
    std::vector<UINT> ids;
    for (QAction* a : frame->ToolBar()->actions())
      if (a->isChecked()) ids.push_back(a->data().toUInt());
    return ids;
  }

  RecordingTree tree;
  RecordingView view;
  std::unique_ptr<CMainFrame> frame;
  std::vector<std::string> met;
};

}  // namespace mtest
