#include "LeftView.h"

#include <QFile>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <ctime>

#include "MonitorEnv.h"
#include "MonitorIds.h"
#include "VxAPI.h"
#include "VxGUI/HtmlText.h"
#include "VxGUI/PPToolTip.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Window.h"
#include "VxTranslate/TranslateWindow.h"
#include "VxTranslate/VxTranslate.h"
#include "WtxPageKit/AlarmTooltip.h"

namespace {

constexpr int kAllDevices = 3000;
constexpr UINT kBlinkTimer = 1;
constexpr WPARAM kMenuCommand = 0x2FFFD;

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct MenuItem {
  const char* text;
  UINT id;
};

// Menu 157: "All devices", "Aera menu", "Dev menu" (0 a separator).
const std::vector<std::pair<const char*, std::vector<MenuItem>>>& Menu157() {
  static const std::vector<std::pair<const char*, std::vector<MenuItem>>> menu = {
      {"All devices",
       {{"Area Status", ID_VIEW_AREASTATUS}, {"History Event", ID_REC_HISEVENT}, {nullptr, 0},
        {"Add Area", ID_AREA_ADD}, {"Add Device", ID_DEV_ADD}}},
      {"Aera menu",
       {{"Area Status", ID_VIEW_AREASTATUS}, {"History Event", ID_REC_HISEVENT}, {nullptr, 0},
        {"Modify Area", ID_AREA_MODIFY}, {"Delete Area", ID_AREA_DELETE}, {"Add Device", ID_DEV_ADD}}},
      {"Dev menu",
       {{"Device Status", ID_VIEW_STATUS}, {"History Event", ID_REC_HISEVENT}, {"History Record", ID_REC_HISRECORD},
        {nullptr, 0}, {"Modify Device", ID_DEV_MODIFY}, {"Delete Device", ID_DEV_DELETE}}},
  };
  return menu;
}

bool IsEditCommand(UINT id) {
  return id == ID_AREA_ADD || id == ID_DEV_ADD || id == ID_AREA_MODIFY || id == ID_AREA_DELETE ||
         id == ID_DEV_MODIFY || id == ID_DEV_DELETE;
}

}  // namespace

CLeftView::CLeftView(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("CLeftView");
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setIconSize(QSize(16, 16));
  setMouseTracking(true);
}

CLeftView::~CLeftView() = default;

int CLeftView::IdOf(const QTreeWidgetItem* item) { return item->data(0, kDataRole).toInt() & 0xFFFF; }

int CLeftView::ImageOf(const QTreeWidgetItem* item) {
  bool ok = false;
  int image = item->data(0, kImageRole).toInt(&ok);
  return ok ? image : -1;
}

int CLeftView::LevelImage(int level) {
  switch (level) {
    case 0: return 3;
    case -2: return 14;
    case 2:
    case 3: return 15;
    case 4: return 17;
    default: return -1;
  }
}

int CLeftView::StatePicture(int nTypeID, int state) { return wtxkit::AlarmStatePicture(nTypeID, state); }

void CLeftView::OnInitialUpdate(TreeLinks links) {
  m_links = std::move(links);
  BuildMenu();
  BuildTree();
  Send(ID_TREE_SELECT, kAllDevices);
  Send(ID_VIEW_AREASTATUS, kAllDevices);
  SelectItemByID(kAllDevices);
  EnableMenus(0);
  // The tip asks for the text of the item under the cursor, placed at its text's corner.
  m_tooltip = new CPPToolTip(this, ":/WattloreSE/", [this](QPoint at, QPoint* where) {
    QTreeWidgetItem* item = itemAt(at);
    std::string text = TooltipText(item);
    if (!text.empty()) *where = visualItemRect(item).topLeft() + QPoint(1, 1);
    return text;
  });
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
    if (m_bBusy || !current) return;
    Send(ID_TREE_SELECT, current->data(0, kDataRole).toInt());
  });
}

void CLeftView::Send(WPARAM w, LPARAM l) {
  if (m_links.mainWnd) SendMessage(m_links.mainWnd, WM_COMMAND, w, l);
}

void CLeftView::BuildMenu() {
  m_menu = new QMenu(this);
  m_menu->setObjectName("157");
  for (const auto& [title, items] : Menu157()) {
    QMenu* sub = m_menu->addMenu(title);
    for (const MenuItem& item : items) {
      if (!item.text)
        sub->addSeparator();
      else
        sub->addAction(item.text)->setData(item.id);
    }
    m_subMenus.push_back(sub);
  }
  TranslateMenu(m_menu);
}

QMenu* CLeftView::ContextMenu(int sub) const {
  return sub >= 0 && sub < static_cast<int>(m_subMenus.size()) ? m_subMenus[sub] : nullptr;
}

void CLeftView::EnableMenus(int nUserID) {
  for (QMenu* sub : m_subMenus)
    for (QAction* a : sub->actions())
      if (IsEditCommand(a->data().toUInt())) a->setEnabled(nUserID >= 1);
}

void CLeftView::BuildImages() {
  static const int icons[] = {15004, 144, 172, 135, 13004, 13006, 13005, 13007, 13009, 13010, 13011, 13008, 169, 170};
  m_images.assign(kImageCount, QIcon());
  for (int i = 0; i < 14; ++i) m_images[i] = QIcon(QString(":/WattloreSE/icon%1.png").arg(icons[i]));
  static const char* files[] = {"Image/green16_1.bmp", "Image/yellow16_1.bmp", "Image/yellow16_2.bmp",
                                "Image/red16_1.bmp", "Image/red16_2.bmp"};
  for (int i = 0; i < 5; ++i) {
    QPixmap pm(Q(vxp::ProgramFolder() + files[i]));
    if (pm.isNull()) pm = QPixmap(":/WattloreSE/bitmap179.png");
    if (!pm.isNull()) pm.setMask(pm.createMaskFromColor(Qt::white));
    m_images[14 + i] = QIcon(pm);
  }
}

void CLeftView::SetImage(QTreeWidgetItem* item, int image) {
  item->setData(0, kImageRole, image);
  item->setIcon(0, image >= 0 && image < kImageCount ? m_images[image] : QIcon());
}

QTreeWidgetItem* CLeftView::Insert(QTreeWidgetItem* parent, const std::string& text, int image, int data, int id) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  item->setText(0, QString::fromStdString(text));
  SetImage(item, image);
  item->setData(0, kDataRole, data);
  int handle = m_nextHandle++;
  item->setData(0, kHandleRole, handle);
  m_handles[handle] = item;
  (void)id;
  return item;
}

void CLeftView::BuildTree() {
  BuildImages();
  m_blink = new QTimer(this);
  m_blink->setInterval(500);
  connect(m_blink, &QTimer::timeout, this, [this] { OnBlink(); });
  m_blink->start();
  if (!m_links.points) return;
  TreePointMap& points = *m_links.points;
  QTreeWidgetItem* root = Insert(nullptr, GetTranslateText("All Devices"), 0, kAllDevices, kAllDevices);
  points[kAllDevices] = {kAllDevices, root->data(0, kHandleRole).toInt(), "", -3};
  if (m_links.areas)
    for (const tag_area_info& area : *m_links.areas) {
      QTreeWidgetItem* parent = FindItem(area.a_parent);
      if (!parent) continue;
      QTreeWidgetItem* item = Insert(parent, area.a_name, 1, area.a_id, area.a_id);
      points[area.a_id] = {area.a_id, item->data(0, kHandleRole).toInt(), "", -3};
    }
  if (m_links.devices)
    for (const tag_simdev_info& dev : *m_links.devices) {
      QTreeWidgetItem* parent = FindItem(dev.a_id);
      if (!parent || dev.ab_enable != 1) continue;
      QTreeWidgetItem* item = Insert(parent, dev.ab_name, LevelImage(dev.warn_level), (dev.ab_t_id << 16) | dev.ab_id, dev.ab_id);
      tag_treepoint& p = points[dev.ab_id];
      p = {dev.ab_id, item->data(0, kHandleRole).toInt(), p.warn_text, dev.dev_state};
    }
  root->setExpanded(true);
}

QTreeWidgetItem* CLeftView::FindItem(int nID, bool bRemove) {
  if (!m_links.points) return nullptr;
  auto it = m_links.points->find(nID);
  if (it == m_links.points->end() || it->second.aux == 0) return nullptr;
  auto h = m_handles.find(it->second.aux);
  QTreeWidgetItem* item = h == m_handles.end() ? nullptr : h->second;
  if (bRemove) m_links.points->erase(it);
  return item;
}

void CLeftView::DeleteItem(QTreeWidgetItem* item) {
  std::vector<int> gone;
  std::vector<QTreeWidgetItem*> stack{item};
  while (!stack.empty()) {
    QTreeWidgetItem* i = stack.back();
    stack.pop_back();
    gone.push_back(i->data(0, kHandleRole).toInt());
    for (int c = 0; c < i->childCount(); ++c) stack.push_back(i->child(c));
  }
  for (int h : gone) m_handles.erase(h);
  if (m_links.points)
    for (auto& [id, p] : *m_links.points)
      if (std::find(gone.begin(), gone.end(), p.aux) != gone.end()) p.aux = 0;
  delete item;
}

void CLeftView::AddDevice(QTreeWidgetItem* parent, int nID, bool expand) {
  if (!m_links.devices || !m_links.points) return;
  const tag_simdev_info* dev = nullptr;
  for (const auto& d : *m_links.devices)
    if (d.ab_id == nID) dev = &d;
  if (!dev || dev->ab_enable != 1) return;
  QTreeWidgetItem* item = Insert(parent, dev->ab_name, LevelImage(dev->warn_level), (dev->ab_t_id << 16) | dev->ab_id, nID);
  if (expand) parent->setExpanded(true);
  tag_treepoint& p = (*m_links.points)[nID];
  p = {nID, item->data(0, kHandleRole).toInt(), p.warn_text, dev->dev_state};
}

void CLeftView::UpdateTreeItem(int nParentOrState, int nCmd, int nID, int nLevel, const std::string& strText) {
  if (!m_links.points) return;
  switch (nCmd) {
    case 0: {
      QTreeWidgetItem* parent = FindItem(nParentOrState);
      if (!parent) return;
      if (nID >= kAllDevices) {
        if (!m_links.areas) return;
        for (const auto& area : *m_links.areas)
          if (area.a_id == nID) {
            QTreeWidgetItem* item = Insert(parent, area.a_name, 1, nID, nID);
            parent->setExpanded(true);
            (*m_links.points)[nID] = {nID, item->data(0, kHandleRole).toInt(), "", -3};
            return;
          }
        return;
      }
      AddDevice(parent, nID, true);
      return;
    }
    case 1: {
      if (nID >= kAllDevices) {
        QTreeWidgetItem* item = FindItem(nID);
        if (!item || !m_links.areas) return;
        for (const auto& area : *m_links.areas)
          if (area.a_id == nID) item->setText(0, Q(area.a_name));
        return;
      }
      if (QTreeWidgetItem* item = FindItem(nID)) DeleteItem(item);
      if (QTreeWidgetItem* parent = FindItem(nParentOrState)) AddDevice(parent, nID, false);
      return;
    }
    case 2: {
      QTreeWidgetItem* item = FindItem(nID);
      if (!item) return;
      m_links.points->erase(nID);
      DeleteItem(item);
      return;
    }
    case 11: {
      QTreeWidgetItem* item = FindItem(nID);
      if (item && ImageOf(item) != LevelImage(nLevel)) SetImage(item, LevelImage(nLevel));
      (*m_links.points)[nID] = {nID, item ? item->data(0, kHandleRole).toInt() : 0, strText, nParentOrState};
      return;
    }
    default: return;
  }
}

int CLeftView::SelectItemByID(int nID) {
  QTreeWidgetItem* item = FindItem(nID);
  if (!item) return 0;
  setCurrentItem(item);
  return nID;
}

void CLeftView::OnLeftClick(QTreeWidgetItem* item) {
  if (!item) return;
  m_bBusy = true;
  setCurrentItem(item);
  Send(ID_TREE_SELECT, item->data(0, kDataRole).toInt());
  m_bBusy = false;
}

void CLeftView::OnRightClick(QTreeWidgetItem* item, QPoint global) {
  m_bBusy = true;
  if (!item) {
    m_bBusy = false;
    return;
  }
  setCurrentItem(item);
  m_nCurData = item->data(0, kDataRole).toInt();
  int id = IdOf(item);
  QMenu* sub = ContextMenu(id == kAllDevices ? 0 : id > kAllDevices ? 1 : 2);
  QAction* chosen = m_links.execMenu ? m_links.execMenu(sub, global) : sub->exec(global);
  m_bBusy = false;
  if (chosen) OnMenuCommand(chosen->data().toUInt());
}

void CLeftView::OnMenuCommand(UINT id) {
  Send(kMenuCommand, m_nCurData);
  Send(id, m_nCurData);
}

void CLeftView::mousePressEvent(QMouseEvent* event) {
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && item) {
    OnLeftClick(item);
    return;
  }
  if (event->button() == Qt::RightButton) {
    OnRightClick(item, event->globalPosition().toPoint());
    return;
  }
  if (event->button() == Qt::LeftButton) m_bBusy = false;
  QTreeWidget::mousePressEvent(event);
}

void CLeftView::OnBlink() {
  if (!m_links.points) return;
  for (auto& [id, p] : *m_links.points) {
    if (p.aux == 0 || id >= kAllDevices) continue;
    auto h = m_handles.find(p.aux);
    if (h == m_handles.end()) continue;
    int image = ImageOf(h->second);
    static const int swap[] = {16, 15, 18, 17};
    if (image >= 15 && image <= 18) SetImage(h->second, swap[image - 15]);
  }
}

std::string CLeftView::TooltipText(QTreeWidgetItem* item) const {
  if (!item || !m_links.points) return {};
  int id = IdOf(item);
  int image = ImageOf(item);
  if (id >= kAllDevices || image < 15 || image > 18) return {};
  auto it = m_links.points->find(id);
  if (it == m_links.points->end() || it->second.aux == 0) return {};
  int type = item->data(0, kDataRole).toInt() >> 16;
  std::time_t now = MonitorEnv().now();
  std::tm tm{};
  localtime_r(&now, &tm);
  return wtxkit::AlarmTooltipHtml(item->text(0).toStdString(), type, it->second, tm);
}

void CLeftView::showEvent(QShowEvent* event) {
  InitWatch("WattloreSE.exe", 100);
  Watch("Show\n");
  QTreeWidget::showEvent(event);
}
