// The monitor's resources: the command strings, menu 128, tool bar 128 and tray menu
// 160, and its pictures (Qt resources under :/WattloreSE/). Every action carries its
// command id as data, so code finds, prunes and renames items by id.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <string>
#include <vector>

#include "VxPlatform/WinTypes.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace monitor {

// "prompt\ntip" of a command (English, the translation keys); empty when unknown.
std::string CommandString(UINT id);
// The part before the first "\n" and the part after it (the whole string when none).
std::string CommandPrompt(UINT id);
std::string CommandTip(UINT id);

// Menu 128 into the menu bar.
void BuildMainMenu(QMenuBar* bar);
// Tool bar 128: the buttons in order, 0 for a separator.
const std::vector<UINT>& ToolBarButtons();
void BuildToolBar(QToolBar* bar);
// Tray menu 160: a menu whose one sub-menu is the pop-up.
QMenu* BuildTrayMenu(QWidget* parent);

// The action of `id` in the menu (top level and sub-menus), null when none.
QAction* FindAction(const QList<QAction*>& actions, UINT id);
// Removes the action of `id` and the separator just before it.
bool RemoveWithSeparator(QMenu* menu, UINT id);

QIcon MainIcon();  // icon 128
QPixmap SplashBitmap();  // bitmap 177
QPixmap BulbBitmap();  // bitmap 102

// String resources of the tip dialog.
inline constexpr UINT IDS_DIDYOUKNOW = 107, IDS_FILE_ABSENT = 108, IDP_FILE_CORRUPT = 109;
std::string StringResource(UINT id);

}  // namespace monitor
