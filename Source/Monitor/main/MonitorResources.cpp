#include "MonitorResources.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <map>

#include "MonitorIds.h"

namespace monitor {
namespace {

const std::map<UINT, const char*>& Strings() {
  static const std::map<UINT, const char*> table = {
      {ID_SHOW_TIPS, "Display a tip of the day\nTip of the Day"},
      {ID_VIEW_NAVIGATOR, "Show or hide the navigation bar\nToggle Navigator Bar"},
      {ID_VIEW_INFOBAR, "Show or hide the information bar\nToggle Info Bar"},
      {ID_SYS_LOGIN, "Log in as an operator, or log out\nLogging in"},
      {ID_SYS_SETTING, "Change the system settings\nSystem Setting"},
      {ID_SERVER_CRISIS, "Set how this server acts in a crisis\nServer Crisis processing"},
      {ID_DEV_MODIFY, "Modify the selected device\nModify Device"},
      {ID_DEV_DELETE, "Delete the selected device\nDelete Device"},
      {ID_AREA_ADD, "Add an area\nAdd Area"},
      {ID_AREA_MODIFY, "Modify the selected area\nModify Area"},
      {ID_AREA_DELETE, "Delete the selected area\nDelete Area"},
      {ID_CTRL_TESTING, "Run the self test of the selected device\nTesting"},
      {ID_CTRL_TURNOFF, "Turn the selected device off\nTurn off"},
      {ID_REC_SYSLOG, "View the system log\nView System Log"},
      {ID_REC_HISRECORD, "View the history records\nView History Record"},
      {ID_REC_HISEVENT, "View the history events\nView History Event"},
      {ID_VIEW_STATUS, "View the status chart of the device\nView Status Chart"},
      {ID_VIEW_CURVE, "View the curve chart of the device\nView Curve Chart"},
      {ID_VIEW_LIST, "View the list chart of the device\nView List Chart"},
      {ID_VIEW_INFO, "View the information of the device\nView Information"},
      {ID_VIEW_SUPERIOR, "Go up one level\nSuperior"},
      {ID_HELP_TOPICS, "List the help topics\nHelp Topics"},
      {ID_HELP_UPDATE, "Check the web for a newer version\nCheck for Updates"},
      {ID_VIEW_AREASTATUS, "View the status of the devices of the area\nView Area Status"},
      {ID_DEV_ADD, "Add a device to the selected area\nAdd Device"},
      {ID_SYS_PASSWORD, "Change the operator's password\nModify Password"},
      {ID_TRAY_STATUS, "Show the main window\nStatus"},
      {ID_CLIENT_CRISIS, "Set how the network clients act in a crisis\nClient Crisis Processing"},
      {ID_TRAY_SAVEDFILES, "View the saved files\nSaved files"},
      {ID_CTRL_SIGNAL, "Control the signal board of the selected device\nSignal board"},
      {ID_FILE_PRINT, "Print the page\nPrint"},
      {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
      {ID_APP_EXIT, "Quit the application\nExit"},
      {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
      {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
  };
  return table;
}

struct Item {
  UINT id;  // 0: separator
  const char* text;
};

QAction* AddItem(QMenu* menu, const Item& item) {
  if (!item.id) return menu->addSeparator();
  QAction* a = menu->addAction(QString::fromUtf8(item.text));
  a->setData(item.id);
  return a;
}

void AddMenu(QMenuBar* bar, const char* title, std::initializer_list<Item> items) {
  QMenu* m = bar->addMenu(QString::fromUtf8(title));
  for (const Item& i : items) AddItem(m, i);
}

}  // namespace

std::string CommandString(UINT id) {
  auto it = Strings().find(id);
  return it == Strings().end() ? std::string() : it->second;
}

std::string CommandPrompt(UINT id) {
  std::string s = CommandString(id);
  return s.substr(0, s.find('\n'));
}

std::string CommandTip(UINT id) {
  std::string s = CommandString(id);
  size_t nl = s.find('\n');
  return nl == std::string::npos ? s : s.substr(nl + 1);
}

void BuildMainMenu(QMenuBar* bar) {
  AddMenu(bar, "&System Setting",
          {{ID_SYS_SETTING, "System Setting..."},
           {ID_CLIENT_CRISIS, "Client Crisis Processing"},
           {ID_SERVER_CRISIS, "Server Crisis processing"},
           {0, nullptr},
           {ID_SYS_LOGIN, "Logging in"},
           {ID_SYS_PASSWORD, "Modify Password"},
           {0, nullptr},
           {ID_APP_EXIT, "E&xit"}});
  AddMenu(bar, "&Device Management",
          {{ID_DEV_ADD, "Add Device"},
           {ID_DEV_MODIFY, "Modify Device"},
           {ID_DEV_DELETE, "Delete Device"},
           {0, nullptr},
           {ID_AREA_ADD, "Add Area"},
           {ID_AREA_MODIFY, "Modify Area"},
           {ID_AREA_DELETE, "Delete Area"}});
  AddMenu(bar, "&View",
          {{ID_VIEW_TOOLBAR, "&Toolbar"},
           {ID_VIEW_STATUS_BAR, "Status &Bar"},
           {ID_VIEW_NAVIGATOR, "&Navigator Bar"},
           {ID_VIEW_INFOBAR, "&Info Bar"},
           {0, nullptr},
           {ID_VIEW_AREASTATUS, "View Area Status"},
           {ID_VIEW_STATUS, "View Status Chart"},
           {ID_VIEW_CURVE, "View Curve Chart"},
           {ID_VIEW_LIST, "View List Chart"},
           {ID_VIEW_INFO, "View Information"},
           {0, nullptr},
           {ID_VIEW_SUPERIOR, "Superior"}});
  AddMenu(bar, "&Control",
          {{ID_CTRL_TESTING, "Testing"}, {ID_CTRL_TURNOFF, "Turn off"}, {0, nullptr}, {ID_CTRL_SIGNAL, "Signal board"}});
  AddMenu(bar, "&Record",
          {{ID_REC_HISRECORD, "View History Record"},
           {ID_REC_HISEVENT, "View History Event"},
           {0, nullptr},
           {ID_REC_SYSLOG, "View System Log"}});
  AddMenu(bar, "&Help",
          {{ID_APP_ABOUT, "&About WattloreSE..."},
           {0, nullptr},
           {ID_SHOW_TIPS, "Ti&p of the Day..."},
           {ID_HELP_TOPICS, "Help Topics..."},
           {0, nullptr},
           {ID_HELP_UPDATE, "Check for Updates on the web..."}});
  for (UINT id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_NAVIGATOR, ID_VIEW_INFOBAR})
    if (QAction* a = FindAction(bar->actions(), id)) a->setCheckable(true);
}

const std::vector<UINT>& ToolBarButtons() {
  static const std::vector<UINT> buttons = {
      ID_VIEW_NAVIGATOR, ID_VIEW_INFOBAR, 0, ID_SYS_LOGIN, ID_SYS_SETTING, 0, ID_REC_HISRECORD, ID_REC_HISEVENT, 0,
      ID_VIEW_AREASTATUS, 0, ID_AREA_ADD, ID_AREA_DELETE, ID_AREA_MODIFY, 0, ID_DEV_ADD, ID_DEV_DELETE, ID_DEV_MODIFY,
      0, ID_VIEW_SUPERIOR, 0, ID_APP_ABOUT};
  return buttons;
}

void BuildToolBar(QToolBar* bar) {
  QPixmap strip(":/WattloreSE/toolbar.png");
  int image = 0;
  for (UINT id : ToolBarButtons()) {
    if (!id) {
      bar->addSeparator();
      continue;
    }
    QAction* a = bar->addAction(strip.copy(32 * image++, 0, 32, 32), QString::fromStdString(CommandTip(id)));
    a->setData(id);
  }
}

QMenu* BuildTrayMenu(QWidget* parent) {
  auto* root = new QMenu(parent);
  QMenu* popup = root->addMenu("Tray");
  for (const Item& i : {Item{ID_TRAY_STATUS, "Status..."}, Item{ID_TRAY_SAVEDFILES, "Saved files..."}, Item{0, nullptr},
                        Item{ID_HELP_TOPICS, "Help Topics..."}, Item{ID_APP_ABOUT, "About..."}, Item{0, nullptr},
                        Item{ID_APP_EXIT, "Exit"}})
    AddItem(popup, i);
  return root;
}

QAction* FindAction(const QList<QAction*>& actions, UINT id) {
  for (QAction* a : actions) {
    if (!a->isSeparator() && a->data().toUInt() == id && !a->menu()) return a;
    if (a->menu())
      if (QAction* found = FindAction(a->menu()->actions(), id)) return found;
  }
  return nullptr;
}

bool RemoveWithSeparator(QMenu* menu, UINT id) {
  QList<QAction*> actions = menu->actions();
  for (qsizetype i = 0; i < actions.size(); ++i) {
    if (actions[i]->isSeparator() || actions[i]->menu() || actions[i]->data().toUInt() != id) continue;
    if (i > 0 && actions[i - 1]->isSeparator()) {
      menu->removeAction(actions[i - 1]);
      delete actions[i - 1];
    }
    menu->removeAction(actions[i]);
    delete actions[i];
    return true;
  }
  return false;
}

QIcon MainIcon() {
  QIcon icon;
  for (int size : {16, 32, 64}) icon.addFile(QString(":/WattloreSE/mainframe_%1.png").arg(size));
  return icon;
}

QPixmap SplashBitmap() { return QPixmap(":/WattloreSE/splash.png"); }
QPixmap BulbBitmap() { return QPixmap(":/WattloreSE/bulb.png"); }

std::string StringResource(UINT id) {
  switch (id) {
    case IDS_DIDYOUKNOW: return "Did you know...";
    case IDS_FILE_ABSENT: return "Tips file does not exist in the prescribed directory";
    case IDP_FILE_CORRUPT: return "Trouble reading the tips file";
    default: return CommandString(id);
  }
}

}  // namespace monitor
