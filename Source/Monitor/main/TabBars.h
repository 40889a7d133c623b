// The two tab bars along the bottom of the view: the device tab bar (dialog 132, tab
// control 1001) and the area tab bar (dialog 158, tab control 1036). A tab the user
// selects sends its view command to the main window; SetCurTab sends nothing.
#pragma once

#include <QWidget>
#include <vector>

#include "VxPlatform/Window.h"

class QTabBar;

class CTabBarDlg : public QWidget {
 public:
  struct Tab {
    const char* text;
    UINT command;
  };
  CTabBarDlg(QWidget* parent, const char* dialogId, const char* tabId, std::vector<Tab> tabs, HWND mainWnd);

  // Not 0: first to the parent's bottom 24 pixels at full width (once initialised).
  int ShowBar(int nCmdShow);
  void SetCurTab(int nTab);
  int CurTab() const;
  QTabBar* TabControl() const { return m_tab; }

  static constexpr int kHeight = 24;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnSelChange(int index);

  QTabBar* m_tab = nullptr;
  std::vector<Tab> m_tabs;
  HWND m_mainWnd = nullptr;
  bool m_bInit = false;
  bool m_bSetting = false;
};

class CDevTabDlg : public CTabBarDlg {
 public:
  CDevTabDlg(QWidget* parent, HWND mainWnd);
};

class CAreaTabDlg : public CTabBarDlg {
 public:
  CAreaTabDlg(QWidget* parent, HWND mainWnd);
};
