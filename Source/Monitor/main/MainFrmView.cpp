// The frame's view and device tree: built once the frame is created, the view first
// (the tree's start commands reach it), and taken down before the database goes.
#include <QLayout>

#include "LeftView.h"
#include "MainFrm.h"
#include "SplashWnd.h"
#include "WattloreSEView.h"

void CMainFrame::InitialUpdateViews() {
  ViewLinks links;
  links.mainWnd = m_hWnd;
  links.db = m_pDB.get();
  links.areas = &m_areas;
  links.devices = &m_devices;
  links.points = &m_treePoints;
  links.currentValues = &m_currentValues;
  links.startDone = [this] {
    CSplashWnd::HideSplashScreen();
    update();
  };
  m_pMainView->OnInitialUpdate(std::move(links));
  SetMonitorView(m_pMainView);
  if (!m_treeHost) return;
  m_pLeftView = new CLeftView(m_treeHost);
  m_treeHost->layout()->addWidget(m_pLeftView);
  SetDeviceTree(m_pLeftView);
  TreeLinks tree;
  tree.mainWnd = m_hWnd;
  tree.areas = &m_areas;
  tree.devices = &m_devices;
  tree.points = &m_treePoints;
  m_pLeftView->OnInitialUpdate(std::move(tree));
}

void CMainFrame::DestroyViews() {
  SetDeviceTree(nullptr);
  SetMonitorView(nullptr);
  if (m_pMainView) m_pMainView->OnDestroy();
  delete m_pLeftView;
  m_pLeftView = nullptr;
}
