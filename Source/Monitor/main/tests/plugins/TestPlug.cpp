// A device plug-in for the view's tests. Every call is appended to plug.log in the
// program folder, so the record survives the library being closed. PLUG_KIND picks
// the fault: 0 good, 1 Init fails, 2 no export, 3 no object, 4 one shared object,
// 5 no status page.
#include <QLabel>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PlugObject.h"
#include "VxGUI/WindowBridge.h"

namespace {

void Log(const std::string& line) {
  const char* home = std::getenv("WATTLORE_HOME");
  std::string path = std::string(home ? home : ".") + "/plug.log";
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "%s %s\n", PLUG_NAME, line.c_str());
    std::fclose(f);
  }
}

std::string Num(long v) { return std::to_string(v); }

class TestPlug final : public CPlugObject {
 public:
  BOOL Init(QWidget* parent, int type) override {
    Log("Init " + Num(type) + (parent && parent->objectName() == "CWattloreSEView" ? " view" : " other"));
    m_status = new QLabel(parent);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setStyleSheet("background: #f4f7fb; font-size: 16px;");
    m_status->hide();
    new vxgui::WindowBridge(m_status, [](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      Log("Message " + Num(msg) + " " + Num(static_cast<long>(w)) + " " + Num(static_cast<long>(l)));
      return 0;
    });
    return PLUG_KIND != 1;
  }
  void Resize() override { Log("Resize"); }
  void Show(int type, int user, int dev, int view, int cmd) override {
    Log("Show " + Num(type) + " " + Num(user) + " " + Num(dev) + " " + Num(view) + " " + Num(cmd));
    // Shown (5): the page of the device, above the view's tab bar.
    if (cmd == 5 && m_status->parentWidget()) {
      static const char* const pages[] = {"", "Status chart", "Curve chart", "List chart", "Information"};
      m_status->setText(QString("%1 of device %2 (plug-in %3)")
                            .arg(view >= 1 && view <= 4 ? pages[view] : "Page")
                            .arg(dev)
                            .arg(PLUG_NAME));
      m_status->setGeometry(m_status->parentWidget()->rect().adjusted(0, 0, 0, -24));
      m_status->show();
    } else if (cmd == 0) {
      m_status->hide();
    }
  }
  void OnDeviceChange(int dev, int reason) override { Log("OnDeviceChange " + Num(dev) + " " + Num(reason)); }
  void Release() override {
    Log("Release");
    if (--m_refs == 0) {
      delete m_status;
      delete this;
    }
  }
  QWidget* GetStatusWnd() override { return PLUG_KIND == 5 ? nullptr : m_status; }
  void SetData(CVxkDataGroup group) override {
    Log("SetData " + Num(group.GetSize()));
    // The copy is ours: changing it must not reach the caller's group.
    group.Add(1, 0x7FFF);
  }
  int m_refs = 1;

 private:
  ~TestPlug() = default;
  QLabel* m_status = nullptr;
};

[[maybe_unused]] TestPlug* gShared = nullptr;

}  // namespace

#if PLUG_KIND != 2
extern "C" __attribute__((visibility("default"))) int CreatePlugObject(CPlugObject** ppObj) {
  Log("Create");
  if (PLUG_KIND == 3) {
    *ppObj = nullptr;
    return 0;
  }
  if (PLUG_KIND == 4) {
    if (!gShared) gShared = new TestPlug;
    else ++gShared->m_refs;
    *ppObj = gShared;
    return 1;
  }
  *ppObj = new TestPlug;
  return 1;
}
#endif
