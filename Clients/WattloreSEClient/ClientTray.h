// The client's notification icon: its right-click menu is rebuilt by position each
// time, so the four commands keep their ids whatever the translation does.
#pragma once

#include <QMenu>
#include <memory>

#include "VxGUI/VxSysTray.h"

enum : UINT {
  IDR_CLIENT_TRAY = 130,
  ID_CLIENT_CONFIGURE = 32772,
  ID_CLIENT_ABOUT = 32773,
  ID_CLIENT_VIEW_FILES = 32774,
  ID_CLIENT_EXIT = 65535,
};

class CClientTray : public CVxSysTray {
 public:
  // `run` carries out a command of the menu.
  explicit CClientTray(std::function<void(UINT)> run);
  ~CClientTray() override;
  void OnRButtonUp(UINT id, QPoint cursor) override;
  // Menu 130's pop-up as the right click shows it.
  QMenu* Popup() const { return m_pPopup; }
  // Puts the four commands into the pop-up by position.
  void RebuildMenu();

 private:
  std::function<void(UINT)> m_Run;
  std::unique_ptr<QMenu> m_pMenu;  // menu 130; its first pop-up is the tray menu
  QMenu* m_pPopup = nullptr;
};
