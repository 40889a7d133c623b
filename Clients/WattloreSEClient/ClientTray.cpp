#include "ClientTray.h"

#include "VxGUI/MainWindow.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"

CClientTray::CClientTray(std::function<void(UINT)> run) : m_Run(std::move(run)), m_pMenu(std::make_unique<QMenu>()) {
  m_pPopup = m_pMenu->addMenu("Popup");
  RebuildMenu();
  RegisterMenu(IDR_CLIENT_TRAY, m_pMenu.get());
}

CClientTray::~CClientTray() {
  HideIcon();
  RegisterMenu(IDR_CLIENT_TRAY, nullptr);
}

void CClientTray::RebuildMenu() {
  m_pPopup->clear();
  const std::pair<UINT, const char*> items[] = {{ID_CLIENT_CONFIGURE, "Configure..."},
                                                {ID_CLIENT_VIEW_FILES, "View saved files"},
                                                {ID_CLIENT_ABOUT, "About"},
                                                {ID_CLIENT_EXIT, "Exit"}};
  for (size_t i = 0; i < 4; ++i) {
    if (i) m_pPopup->addSeparator();
    QAction* a = m_pPopup->addAction(QString::fromUtf8(items[i].second));
    a->setData(items[i].first);
    UINT id = items[i].first;
    QObject::connect(a, &QAction::triggered, m_pPopup, [this, id] { m_Run(id); });
  }
  TranslateMenu(m_pPopup);
}

void CClientTray::OnRButtonUp(UINT, QPoint cursor) {
  QWidget* main = vxgui::MainWindow();
  if (main && !main->isEnabled()) return;
  RebuildMenu();
  if (main) main->activateWindow();
  m_pPopup->popup(cursor);
}
