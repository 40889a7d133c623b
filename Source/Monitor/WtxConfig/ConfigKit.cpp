#include "ConfigKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "VxDB.h"
#include "VxGUI/Prompt.h"
#include "VxPlatform/Profile.h"
#include "VxSettings/WriteTrace.h"
#include "VxTranslate/VxTranslate.h"

namespace wtxconfig {

std::string Tr(const char* text) { return GetTranslateText(text); }
QString QTr(const char* text) { return QString::fromUtf8(GetTranslateText(text)); }
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

void SetCtrlText(const QWidget* parent, int id, const char* key) {
  QWidget* w = Ctrl(parent, id);
  if (auto* b = qobject_cast<QAbstractButton*>(w))
    b->setText(QTr(key));
  else if (auto* l = qobject_cast<QLabel*>(w))
    l->setText(QTr(key));
  else if (auto* g = qobject_cast<QGroupBox*>(w))
    g->setTitle(QTr(key));
}

void EnableCtrl(const QWidget* parent, int id, bool enable) {
  if (QWidget* w = Ctrl(parent, id)) w->setEnabled(enable);
}

CTemplate::CTemplate(QWidget* owner) : m_owner(owner), m_du(vxgui::CDialogUnits::TemplateFont("宋体", 9)) {
  owner->setFont(vxgui::CDialogUnits::TemplateFont("宋体", 9));
}

void CTemplate::Size(int cx, int cy) { m_owner->setFixedSize(m_du.X(cx), m_du.Y(cy)); }

QLabel* CTemplate::Label(int id, const char* text, int x, int y, int cx, int cy) {
  auto* l = new QLabel(QString::fromUtf8(text), m_owner);
  return Place(l, id, x, y, cx, cy);
}

QGroupBox* CTemplate::Group(int id, const char* text, int x, int y, int cx, int cy) {
  auto* g = Place(new QGroupBox(QString::fromUtf8(text), m_owner), id, x, y, cx, cy);
  g->lower();
  return g;
}

QCheckBox* CTemplate::Check(int id, const char* text, int x, int y, int cx, int cy) {
  return Place(new QCheckBox(QString::fromUtf8(text), m_owner), id, x, y, cx, cy);
}

QRadioButton* CTemplate::Radio(int id, const char* text, int x, int y, int cx, int cy) {
  auto* r = Place(new QRadioButton(QString::fromUtf8(text), m_owner), id, x, y, cx, cy);
  r->setAutoExclusive(false);  // the page sets its radio pair itself
  return r;
}

QLineEdit* CTemplate::Edit(int id, int x, int y, int cx, int cy) {
  return Place(new QLineEdit(m_owner), id, x, y, cx, cy);
}

QComboBox* CTemplate::Combo(int id, int x, int y, int cx, int cy) {
  return Place(new QComboBox(m_owner), id, x, y, cx, cy);
}

QPushButton* CTemplate::Button(int id, const char* text, int x, int y, int cx, int cy) {
  auto* b = Place(new QPushButton(QString::fromUtf8(text), m_owner), id, x, y, cx, cy);
  b->setAutoDefault(false);
  return b;
}

QTreeWidget* CTemplate::List(int id, int x, int y, int cx, int cy) {
  auto* list = Place(new QTreeWidget(m_owner), id, x, y, cx, cy);
  StyleReportList(list);
  return list;
}

void StyleReportList(QTreeWidget* list) {
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setStyleSheet("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }");
  list->header()->setStretchLastSection(false);
}

bool OpenRows(CVxDB* db, const char* sql) { return db && db->Open(sql) && db->MoveFirst() && !db->IsEof(); }

void ReportSqlFailure(const std::string& statement) {
  WriteTrace(0, "ExecuteSQL %s -------------->fail!", statement.c_str());
  vxgui::MessageBox("ExecuteSQL " + statement + " -------------->fail!");
}

void TraceStatement(const std::string& statement) { WriteTrace(0, "%s", statement.c_str()); }

bool SendGroup(wtxkit::NoticeEngine* engine, const CVxkDataGroup& group) {
  return engine && wtxkit::SendNotice(*engine, group);
}

namespace {
ModalRunner& Runner() {
  static ModalRunner runner;
  return runner;
}
}  // namespace

int RunModal(QDialog& dlg) { return Runner() ? Runner()(dlg) : dlg.exec(); }
void SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

std::string TrimSpaces(const std::string& text) {
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

size_t CharCount(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string CutChars(std::string_view text, size_t maxChars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == maxChars) return std::string(text.substr(0, i));
  }
  return std::string(text);
}

std::string ReadIniText(const std::string& file, const char* section, const char* key, size_t bufferSize) {
  return CutChars(vxp::ini::ReadString(file, section, key), bufferSize - 1);
}

}  // namespace wtxconfig
