// A main window that records the commands it gets, and record pages that record their
// calls, for the view's and the tree's tests.
#pragma once

#include <QApplication>
#include <QLabel>
#include <string>
#include <utility>
#include <vector>

#include "IAreaStatusPage.h"
#include "IRecordPages.h"
#include "VxGUI/WindowBridge.h"
#include "VxPlatform/Window.h"

namespace mtest {

class RecordingMainWnd {
 public:
  RecordingMainWnd() {
    bridge_ = new vxgui::WindowBridge(&widget_, [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      if (msg == WM_COMMAND) commands.emplace_back(w, l);
      return 0;
    });
  }
  HWND Handle() const { return bridge_->Handle(); }
  std::vector<std::pair<WPARAM, LPARAM>> commands;

 private:
  QWidget widget_;
  vxgui::WindowBridge* bridge_;
};

// One page: its calls go to a shared log as "<name> <call> <args>".
template <class Interface>
class FakePage : public Interface {
 public:
  FakePage(QWidget* parent, std::string name, std::vector<std::string>* log, const char* text)
      : widget_(new QLabel(QString::fromUtf8(text), parent)), name_(std::move(name)), log_(log) {
    widget_->setObjectName(QString::fromStdString(name_));
    widget_->setAlignment(Qt::AlignCenter);
    widget_->setStyleSheet("background: #f4f7fb; font-size: 16px;");
  }
  ~FakePage() override { delete widget_; }
  QWidget* Widget() override { return widget_; }
  void SetDB(CVxDB* db) { Log("SetDB", db ? 1 : 0); }
  void ShowDlgWindow(int id, int cmd, int user) override { Log("ShowDlgWindow", id, cmd, user); }

 protected:
  template <class... A>
  void Log(const char* call, A... args) {
    std::string line = name_ + " " + call;
    ((line += " " + std::to_string(args)), ...);
    log_->push_back(line);
  }

 private:
  QLabel* widget_;
  std::string name_;
  std::vector<std::string>* log_;
};

class FakeAreaPage : public FakePage<IAreaStatusPage> {
 public:
  using FakePage::FakePage;
  void SetDB(CVxDB* db) override { FakePage::SetDB(db); }
  void SetInfo(int id, AreaArray* a, DeviceArray* d, TreePointMap* p) override { Log("SetInfo", id, !!a, !!d, !!p); }
  void ChaneUserID(int user) override { Log("ChaneUserID", user); }
  void UpdateItem(int dev, int state) override { Log("UpdateItem", dev, state); }
  void ManagerAreaORDev(int id, int op) override { Log("ManagerAreaORDev", id, op); }
};

template <class Interface>
class FakeRecordPage : public FakePage<Interface> {
 public:
  using FakePage<Interface>::FakePage;
  void SetDB(CVxDB* db) override { FakePage<Interface>::SetDB(db); }
  void SetInfo(int id, AreaArray* a, DeviceArray* d) override { this->Log("SetInfo", id, !!a, !!d); }
  void ChangUserID(int user) override { this->Log("ChangUserID", user); }
  void DataPrint() override { this->Log("DataPrint"); }
};

}  // namespace mtest
