// Message and command ids of the monitor. They keep their historic values: the
// plug-ins, the page libraries and the tree send them to the frame and its view.
#pragma once

#include "VxPlatform/WinTypes.h"

// Window messages.
inline constexpr UINT WM_ENGINE_DATA = 8024;   // a group from the monitor channel
inline constexpr UINT WM_FRAME_NOTIFY = 1912;  // sub-command in the high word of wParam
inline constexpr UINT WM_PLUG_CONDITIONER = 9084;
inline constexpr UINT WM_PLUG_SIGNALCTRL = 9094;
inline constexpr UINT WM_PLUG_SELFTEST = 9104;  // wParam 1: lParam is the new user id
inline constexpr UINT WM_PLUG_TURNOFF = 9114;

// Sub-commands of WM_FRAME_NOTIFY.
enum : UINT {
  FN_ITEM_ADD = 0,
  FN_ITEM_UPDATE = 1,
  FN_ITEM_DELETE = 2,
  FN_DEVICE_TYPE = 4,
  FN_AREA_OPEN = 12,
  FN_ITEM_SELECT = 13,
  FN_SERVER_PORT = 32,
  FN_CLIENT_PORT = 33,
};

// Commands the pages and the tree send to the frame (lParam (type << 16) | id).
inline constexpr UINT ID_DEV_HISEVENT = 0xFFFB;
inline constexpr UINT ID_DEV_HISRECORD = 0xFFFC;
inline constexpr UINT ID_TREE_SELECT = 0xFFFD;
inline constexpr UINT ID_DEV_OPEN = 0xFFFE;

// Menu, tool bar and tray commands.
enum : UINT {
  ID_SHOW_TIPS = 105,
  ID_VIEW_NAVIGATOR = 32771,  // the navigation bar's id as well
  ID_VIEW_INFOBAR = 32772,    // the output bar's id as well
  ID_SYS_LOGIN = 32773,
  ID_SYS_SETTING = 32776,
  ID_SERVER_CRISIS = 32778,
  ID_DEV_MODIFY = 32780,
  ID_DEV_DELETE = 32781,
  ID_AREA_ADD = 32782,
  ID_AREA_MODIFY = 32783,
  ID_AREA_DELETE = 32784,
  ID_CTRL_TESTING = 32786,
  ID_CTRL_TURNOFF = 32788,
  ID_REC_SYSLOG = 32790,
  ID_REC_HISRECORD = 32792,
  ID_REC_HISEVENT = 32794,
  ID_VIEW_STATUS = 32796,
  ID_VIEW_CURVE = 32798,
  ID_VIEW_LIST = 32799,
  ID_VIEW_INFO = 32800,
  ID_VIEW_SUPERIOR = 32801,
  ID_HELP_TOPICS = 32802,
  ID_HELP_UPDATE = 32803,
  ID_VIEW_AREASTATUS = 32804,
  ID_DEV_ADD = 32805,
  ID_SYS_PASSWORD = 32827,
  ID_TRAY_STATUS = 32844,
  ID_CLIENT_CRISIS = 32846,
  ID_TRAY_SAVEDFILES = 32847,
  ID_CTRL_SIGNAL = 32848,
  ID_FILE_PRINT = 57607,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
};

// Bars and panes.
inline constexpr UINT IDW_TOOLBAR = 0xE800;
inline constexpr UINT IDW_STATUS_BAR = 0xE801;
inline constexpr UINT IDW_WORKSPACE = 0x8003;
inline constexpr UINT IDW_OUTPUT = 0x8004;
inline constexpr UINT ID_INDICATOR_COMPANY = 0xF006;
inline constexpr UINT ID_INDICATOR_CLOCK = 0xF007;

// Resources: menu, tool bar and icon 128; tray menu 160.
inline constexpr UINT IDR_MAINFRAME = 128;
inline constexpr UINT IDR_TRAYMENU = 160;

// The suite behaves as on NT 6 and later everywhere.
inline constexpr BOOL IsNT6OrLater() { return TRUE; }
