// The device tree in the navigation bar: all devices grouped by area, an icon per
// device that shows its alarm level and blinks in warning and alarm. It keeps the
// frame's tree-point map: a point's aux is a handle of this tree, mapped to a live
// item, so nothing reaches an item that was deleted.
#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "IDeviceTree.h"
#include "MonitorRecords.h"
#include "VxPlatform/Window.h"

class CPPToolTip;
class QMenu;
class QTimer;

struct TreeLinks {
  HWND mainWnd = nullptr;
  AreaArray* areas = nullptr;
  DeviceArray* devices = nullptr;
  TreePointMap* points = nullptr;
  // Opens a context menu at a global point; the chosen action or null.
  std::function<QAction*(QMenu*, QPoint)> execMenu;
};

class CLeftView : public QTreeWidget, public IDeviceTree {
  Q_OBJECT

 public:
  static constexpr int kDataRole = Qt::UserRole;         // item data
  static constexpr int kImageRole = Qt::UserRole + 1;    // image index, -1 none
  static constexpr int kHandleRole = Qt::UserRole + 2;   // the tree point's aux
  static constexpr int kImageCount = 19;

  explicit CLeftView(QWidget* parent = nullptr);
  ~CLeftView() override;

  // Menu, build, the start commands, selection of all devices, menus for nobody.
  void OnInitialUpdate(TreeLinks links);
  void UpdateTreeItem(int nParentOrState, int nCmd, int nID, int nLevel, const std::string& strText) override;
  int SelectItemByID(int nID) override;
  void EnableMenus(int nUserID) override;
  // The live item of a tree point, null when none; bRemove drops the point.
  QTreeWidgetItem* FindItem(int nID, bool bRemove = false);

  // Mouse and timer entries (the events call them).
  void OnLeftClick(QTreeWidgetItem* item);
  void OnRightClick(QTreeWidgetItem* item, QPoint global);
  void OnMenuCommand(UINT id);
  void OnBlink();
  bool Busy() const { return m_bBusy; }
  QIcon ImageIcon(int index) const { return index >= 0 && index < static_cast<int>(m_images.size()) ? m_images[index] : QIcon(); }
  QMenu* ContextMenu(int sub) const;
  // The rich text of a device in warning or alarm; empty for any other item.
  std::string TooltipText(QTreeWidgetItem* item) const;
  CPPToolTip* Tooltip() const { return m_tooltip; }

  // Image index of an alarm level, -1 for none.
  static int LevelImage(int level);
  static int ImageOf(const QTreeWidgetItem* item);
  // The picture resource of a device state (type 10 three-phase), -1 for none.
  static int StatePicture(int nTypeID, int state);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildImages();
  void BuildTree();
  void BuildMenu();
  QTreeWidgetItem* Insert(QTreeWidgetItem* parent, const std::string& text, int image, int data, int id);
  void SetImage(QTreeWidgetItem* item, int image);
  // Deletes the item and its subtree; every tree point on them loses its item.
  void DeleteItem(QTreeWidgetItem* item);
  void AddDevice(QTreeWidgetItem* parent, int nID, bool expand);
  void Send(WPARAM w, LPARAM l);
  static int IdOf(const QTreeWidgetItem* item);

  TreeLinks m_links;
  std::vector<QIcon> m_images;
  std::unordered_map<int, QTreeWidgetItem*> m_handles;
  int m_nextHandle = 1;
  QMenu* m_menu = nullptr;  // menu 157: its three sub-menus
  std::vector<QMenu*> m_subMenus;
  QTimer* m_blink = nullptr;
  CPPToolTip* m_tooltip = nullptr;
  bool m_bBusy = true;
  int m_nCurData = 0;
};
