#include "TabBars.h"

#include <QPalette>
#include <QTabBar>

#include "MonitorIds.h"
#include "VxPlatform/Window.h"
#include "VxTranslate/VxTranslate.h"

CTabBarDlg::CTabBarDlg(QWidget* parent, const char* dialogId, const char* tabId, std::vector<Tab> tabs, HWND mainWnd)
    : QWidget(parent), m_tabs(std::move(tabs)), m_mainWnd(mainWnd) {
  setObjectName(dialogId);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Button, Qt::white);
  setPalette(pal);
  m_tab = new QTabBar(this);
  m_tab->setObjectName(tabId);
  m_tab->setShape(QTabBar::RoundedSouth);
  m_tab->setDrawBase(false);
  m_tab->setExpanding(false);
  for (size_t i = 0; i < m_tabs.size(); ++i) {
    int index = m_tab->addTab(QString::fromUtf8(GetTranslateText(m_tabs[i].text)));
    m_tab->setTabData(index, static_cast<int>(i));
  }
  connect(m_tab, &QTabBar::currentChanged, this, [this](int index) { OnSelChange(index); });
  resize(parent ? parent->width() : 400, kHeight);
  m_bInit = true;
  m_tab->setGeometry(0, 0, width() - 2, kHeight);
}

int CTabBarDlg::ShowBar(int nCmdShow) {
  QWidget* parent = parentWidget();
  if (nCmdShow != 0 && m_bInit && parent) setGeometry(0, parent->height() - kHeight, parent->width(), kHeight);
  bool was = isVisible();
  setVisible(nCmdShow != 0);
  return was;
}

void CTabBarDlg::SetCurTab(int nTab) {
  m_bSetting = true;
  m_tab->setCurrentIndex(nTab);
  m_bSetting = false;
}

int CTabBarDlg::CurTab() const { return m_tab->currentIndex(); }

void CTabBarDlg::resizeEvent(QResizeEvent*) {
  if (m_bInit) m_tab->setGeometry(0, height() - kHeight, width() - 2, kHeight);
}

void CTabBarDlg::OnSelChange(int index) {
  if (m_bSetting || index < 0 || index >= static_cast<int>(m_tabs.size()) || !m_mainWnd) return;
  SendMessage(m_mainWnd, WM_COMMAND, m_tabs[index].command, 0);
}

CDevTabDlg::CDevTabDlg(QWidget* parent, HWND mainWnd)
    : CTabBarDlg(parent, "132", "1001",
                 {{"Status", ID_VIEW_STATUS},
                  {"Curve", ID_VIEW_CURVE},
                  {"List", ID_VIEW_LIST},
                  {"Information", ID_VIEW_INFO},
                  {"History Record", ID_REC_HISRECORD},
                  {"History Event", ID_REC_HISEVENT}},
                 mainWnd) {}

CAreaTabDlg::CAreaTabDlg(QWidget* parent, HWND mainWnd)
    : CTabBarDlg(parent, "158", "1036", {{"Status", ID_VIEW_AREASTATUS}, {"History Event", ID_REC_HISEVENT}}, mainWnd) {}
