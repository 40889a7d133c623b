#include "WndWarn.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "VxGUI/WindowBridge.h"
#include "VxTranslate/VxTranslate.h"

namespace {

const char* const kHeaders[WARN_COL_COUNT] = {"Device code", "Device name", "Warn Occur Time",
                                              "Area name",   "Warn Class",  "Warn Context"};
const int kWidthEighths[WARN_COL_COUNT] = {1, 1, 2, 1, 1, 2};

QString Tr(const char* text) { return QString::fromUtf8(GetTranslateText(text)); }

}  // namespace

CWndWarn::CWndWarn(const tagWNDWARN_PARAMS& params)
    : m_params(params), m_list(params.pDB, params.nMaxRows), m_pTable(new QTableWidget(this)),
      m_pClear(new QPushButton(QString::fromUtf8("清空"), this)), m_pClose(new QPushButton(QString::fromUtf8("关闭"), this)) {
  setObjectName(QString::number(IDD));
  m_pTable->setObjectName(QString::number(IDC_LIST));
  m_pClear->setObjectName(QString::number(IDC_CLEAR));
  m_pClose->setObjectName(QString::number(IDC_CLOSE));
  m_pClose->setAutoDefault(false);
  m_pClear->setAutoDefault(false);
  resize(720, 320);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_pClear);
  buttons->addWidget(m_pClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pTable);
  layout->addLayout(buttons);

  // Grid, full-row select, light blue ground (COLORREF 0xFFF0E0), text 0x581D55.
  m_pTable->setShowGrid(true);
  m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pTable->verticalHeader()->hide();
  m_pTable->setStyleSheet("QTableWidget { background-color: #E0F0FF; color: #551D58; }");

  connect(m_pClear, &QPushButton::clicked, this, &CWndWarn::OnClearAll);
  connect(m_pClose, &QPushButton::clicked, this, &CWndWarn::reject);
  m_confirm = [this] {
    return QMessageBox::question(this, Tr("system information"), Tr("Are you sure for deleting?"),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  };
}

CWndWarn::~CWndWarn() = default;

HWND CWndWarn::Handle() const { return m_pBridge ? m_pBridge->Handle() : nullptr; }

int CWndWarn::Create() {
  const int connected = m_list.InitList();
  if (connected) {
    setWindowTitle(QString::fromStdString(CWarnList::Title()));
    m_pClear->setText(Tr("Clear all"));
    m_pClose->setText(Tr("Close"));
    const int w = m_pTable->viewport()->width() > 0 ? width() : 720;
    m_pTable->setColumnCount(WARN_COL_COUNT);
    for (int c = 0; c < WARN_COL_COUNT; ++c) {
      m_pTable->setHorizontalHeaderItem(c, new QTableWidgetItem(Tr(kHeaders[c])));
      m_pTable->setColumnWidth(c, w * kWidthEighths[c] / 8);
    }
  } else {
    setWindowTitle(QString::fromUtf8(kWarnWindowTitle));
  }
  if (!m_pBridge)
    m_pBridge = std::make_unique<vxgui::WindowBridge>(
        this, [this](HWND h, UINT msg, WPARAM w, LPARAM l) { return WindowProc(h, msg, w, l); });
  return connected;
}

LRESULT CWndWarn::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_WARN_NOTICE) return DefWindowProc(hwnd, msg, wParam, lParam);
  if (m_list.OnNotice(wParam, lParam)) {
    InsertTopRow();
    if (m_params.bShowOnNotice && !isVisible()) PopUp();
  }
  return 0;
}

void CWndWarn::InsertTopRow() {
  const auto& rows = m_list.Model().Rows();
  if (rows.empty() || m_pTable->columnCount() == 0) return;
  m_pTable->insertRow(0);
  for (int c = 0; c < WARN_COL_COUNT; ++c)
    m_pTable->setItem(0, c, new QTableWidgetItem(QString::fromStdString(rows.front().text[c])));
  while (static_cast<size_t>(m_pTable->rowCount()) > rows.size()) m_pTable->removeRow(m_pTable->rowCount() - 1);
}

void CWndWarn::PopUp() {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    move((s.width() - width()) / 2, 2 * (s.height() - height()) / 5);
  }
}

void CWndWarn::OnClearAll() {
  if (!m_confirm || !m_confirm()) return;
  m_list.Model().Clear();
  m_pTable->setRowCount(0);
}

void CWndWarn::reject() { hide(); }
