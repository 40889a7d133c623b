#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include "VxGUI/IPAddressCtrl.h"
#include "VxSettings/CommonUtil.h"

namespace {

QStringList Row(QTreeWidget& list, int row) {
  QStringList out;
  for (int c = 0; c < list.columnCount(); ++c) out << list.topLevelItem(row)->text(c);
  return out;
}

TEST(CommonUtilQt, ColumnsAndRows) {
  QTreeWidget list;
  CCommonUtil util;
  list.addTopLevelItem(new QTreeWidgetItem(QStringList{"old"}));
  const int widths[] = {80, 150};
  const std::string captions[] = {"Device name", "Recent occur time"};
  ASSERT_TRUE(util.SetColumns(&list, 2, widths, captions));
  EXPECT_EQ(list.topLevelItemCount(), 0);
  EXPECT_EQ(list.columnCount(), 2);
  EXPECT_EQ(list.headerItem()->text(1), "Recent occur time");
  EXPECT_EQ(list.columnWidth(0), 80);
  EXPECT_TRUE(list.headerItem()->textAlignment(1) & Qt::AlignLeft);

  const std::string a[] = {"UPS-A", "2024-3-5"}, b[] = {"UPS-B", "2024-3-6"}, c[] = {"UPS-C", "x"};
  EXPECT_EQ(util.InsertRow(&list, 2, a, 0x10001, 777, -1, 3), 0);
  EXPECT_EQ(util.InsertRow(&list, 2, b, 0x10002, 777, -1, 4), 1);
  EXPECT_EQ(util.InsertRow(&list, 2, c, 0x100003, 777, 0, 5), 0);  // on top
  EXPECT_EQ(util.InsertRow(&list, 1, a, 9, 777, 99, 0), 3);        // past the end: appended
  EXPECT_EQ(Row(list, 0), (QStringList{"UPS-C", "x"}));
  EXPECT_EQ(Row(list, 2), (QStringList{"UPS-B", "2024-3-6"}));
  EXPECT_EQ(Row(list, 3), (QStringList{"UPS-A", ""}));
  // The item data replaces the parameter.
  EXPECT_EQ(list.topLevelItem(1)->data(0, CCommonUtil::kItemDataRole).toUInt(), 0x10001u);
  EXPECT_EQ(list.topLevelItem(1)->data(0, CCommonUtil::kItemImageRole).toInt(), 3);
  EXPECT_EQ(util.InsertRow(static_cast<QTreeWidget*>(nullptr), 2, a, 0, 0, -1, 0), -1);

  // On an icon list: the first text, the same item data and image, the same places.
  QListWidget icons;
  EXPECT_EQ(util.InsertRow(&icons, 2, a, 0x10001, 777, -1, 3), 0);
  EXPECT_EQ(util.InsertRow(&icons, 2, c, 0x100003, 777, 0, 5), 0);
  EXPECT_EQ(util.InsertRow(&icons, 1, b, 9, 777, 99, 0), 2);
  EXPECT_EQ(icons.item(0)->text(), "UPS-C");
  EXPECT_EQ(icons.item(2)->text(), "UPS-B");
  EXPECT_EQ(icons.item(1)->data(CCommonUtil::kItemDataRole).toUInt(), 0x10001u);
  EXPECT_EQ(icons.item(1)->data(CCommonUtil::kItemImageRole).toInt(), 3);
  EXPECT_EQ(util.InsertRow(static_cast<QListWidget*>(nullptr), 1, a, 0, 0, -1, 0), -1);

  EXPECT_TRUE(util.SetColumns(&list, 0, nullptr, nullptr));
  EXPECT_EQ(list.topLevelItemCount(), 0);
  EXPECT_EQ(list.columnCount(), 0);
}

TEST(CommonUtilQt, FirstSelectedRow) {
  CCommonUtil util;
  QTreeWidget tree;
  QListWidget plain;
  for (int i = 0; i < 4; ++i) {
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i)}));
    plain.addItem(QString::number(i));
  }
  tree.setSelectionMode(QAbstractItemView::MultiSelection);
  plain.setSelectionMode(QAbstractItemView::MultiSelection);
  EXPECT_EQ(util.GetSelectedItem(&tree), -1);
  EXPECT_EQ(util.GetSelectedItem(&plain), -1);
  tree.topLevelItem(3)->setSelected(true);
  tree.topLevelItem(2)->setSelected(true);
  plain.item(1)->setSelected(true);
  EXPECT_EQ(util.GetSelectedItem(&tree), 2);
  EXPECT_EQ(util.GetSelectedItem(&plain), 1);
  EXPECT_EQ(util.GetSelectedItem(static_cast<QTreeWidget*>(nullptr)), -1);
}

TEST(CommonUtilQt, FirstSelectedOfModelViews) {
  CCommonUtil util;
  QStandardItemModel model;
  for (int i = 0; i < 5; ++i) model.appendRow({new QStandardItem(QString::number(i)), new QStandardItem("x")});
  QListView icons;
  QTreeView details;
  for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{&icons, &details}) {
    view->setModel(&model);
    view->setSelectionMode(QAbstractItemView::MultiSelection);
    EXPECT_EQ(util.GetFirstSelected(view), -1);
    view->selectionModel()->select(model.index(4, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(model.index(1, 1), QItemSelectionModel::Select);  // any column counts
    EXPECT_EQ(util.GetFirstSelected(view), 1);
    view->clearSelection();
  }
  // A view that shares the model but not the selection.
  icons.selectionModel()->select(model.index(3, 0), QItemSelectionModel::Select);
  EXPECT_EQ(util.GetFirstSelected(&icons), 3);
  EXPECT_EQ(util.GetFirstSelected(&details), -1);
  EXPECT_EQ(util.GetFirstSelected(nullptr), -1);
}

TEST(CommonUtilQt, IPAddressControl) {
  CCommonUtil util;
  CIPAddressCtrl ctrl;
  struct SetCase {
    const char* text;
    const char* shown;
  } sets[] = {{"127.0.300.4", "127.0.44.4"}, {"192.168.0.10", "192.168.0.10"}, {"", "0.0.0.0"}, {"10.1", "10.1.0.0"}};
  for (const SetCase& c : sets) {
    util.SetIPAddress(&ctrl, c.text);
    EXPECT_EQ(ctrl.AddressText(), c.shown) << c.text;
  }
  util.SetIPText("10.20.30.40", &ctrl);
  EXPECT_EQ(ctrl.AddressText(), "10.20.30.40");
  util.SetIPText(nullptr, &ctrl);
  EXPECT_EQ(ctrl.AddressText(), "0.0.0.0");

  struct GetCase {
    const char* name;
    std::function<void()> show;
    std::string want;
  } gets[] = {
      {"blank keeps the text", [&] { ctrl.ClearAddress(); }, "old"},
      {"0.0.0.0 keeps the text", [&] { ctrl.SetAddress(0, 0, 0, 0); }, "old"},
      {"an address", [&] { ctrl.SetAddress(192, 168, 0, 10); }, "192.168.0.10"},
      {"one nonzero field", [&] { ctrl.SetAddress(0, 0, 0, 7); }, "0.0.0.7"},
  };
  for (const GetCase& c : gets) {
    c.show();
    std::string text = "old";
    util.GetIPText(&ctrl, text);
    EXPECT_EQ(text, c.want) << c.name;
  }
}

TEST(CommonUtilQt, AddressControl) {
  CCommonUtil util;
  QLineEdit edit;
  util.SetIPAddress(&edit, "10.1.300.4");
  EXPECT_EQ(edit.text(), "10.1.44.4");
  util.SetIPAddress(&edit, "");
  EXPECT_EQ(edit.text(), "0.0.0.0");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
