#include "OutputBar.h"

#include <QTabBar>
#include <QVBoxLayout>

#include "InfoDlg.h"
#include "VxAPI.h"
#include "VxDB.h"
#include "VxGUI/Prompt.h"
#include "VxTranslate/VxTranslate.h"

namespace {
constexpr const char* kModule = "WattloreSE.exe";
}  // namespace

COutputBar::COutputBar(QWidget* parent) : QWidget(parent) { setObjectName("COutputBar"); }

COutputBar::~COutputBar() = default;

bool COutputBar::Create() {
  m_pTabs = new QTabBar(this);
  if (!m_pTabs) {
    InitWatch(kModule, 0);
    Watch("Unable to create flat tab control bar\n");
    return false;
  }
  m_pTabs->setObjectName("103");
  m_pTabs->setShape(QTabBar::RoundedSouth);
  m_pTabs->setDocumentMode(true);
  m_pTabs->setDrawBase(false);
  m_pTabs->setExpanding(false);
  m_pInfoDlg = new CInfoDlg(this);
  // One layout for every docking side: the lists on top, the tabs along the bottom.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(m_pInfoDlg, 1);
  layout->addWidget(m_pTabs, 0);
  m_pInfoDlg->show();
  m_pInfoDlg->ShowList(0);
  connect(m_pTabs, &QTabBar::currentChanged, this, [this](int tab) { OnTabChanged(tab); });
  return true;
}

void COutputBar::InitTabs(DeviceArray* pDevices, CVxDB* pDB) {
  if (!m_pInfoDlg) return;
  m_pInfoDlg->SetSource(pDevices, pDB);
  m_bInit = true;
  QSignalBlocker block(m_pTabs);
  while (m_pTabs->count()) m_pTabs->removeTab(0);
  m_pTabs->addTab(QString::fromUtf8(GetTranslateText("All information")));
  m_pTabs->setTabData(0, 0);
  // The class ids come along: the lists are fixed, the classes are not.
  std::string sql = "select wcl_id,wcl_name from t_warnclass where wcl_id>1 order by wcl_id desc";
  if (!pDB || !pDB->Open(sql.c_str())) {
    vxgui::MessageBox("pDB->Open(" + sql + ")");
    FitTabs();
    return;
  }
  for (bool row = !pDB->IsEof(); row; row = pDB->MoveNext()) {
    int tab = m_pTabs->addTab(QString::fromUtf8(pDB->GetStringValue("wcl_name")));
    m_pTabs->setTabData(tab, pDB->GetIntValue("wcl_id"));
  }
  FitTabs();
}

// The strip keeps the height of its tabs whatever the dock leaves to the lists.
void COutputBar::FitTabs() {
  m_pTabs->setFixedHeight(m_pTabs->sizeHint().height());
  if (layout()) layout()->invalidate();
}

void COutputBar::OnTabChanged(int nTab) {
  if (nTab <= 0) {
    ShowList(0);
    return;
  }
  switch (m_pTabs->tabData(nTab).toInt()) {
    case 4: ShowList(1); break;
    case 3: ShowList(2); break;
    case 2: ShowList(3); break;
    default: ShowList(-1); break;  // a class without a list
  }
}

void COutputBar::AddAlarmInfo(int nDevID, int nWdID, int nLevel, const std::string& strTexts,
                              const std::string& strTime) {
  if (!m_bInit) return;
  m_pInfoDlg->UpdateDevice(nDevID, nWdID, nLevel, strTexts, strTime);
}

void COutputBar::OnDeviceNotify(int nDevID, int nTypeID, int nCmd) {
  if (!m_bInit) return;
  m_pInfoDlg->OnDeviceNotify(nDevID, nTypeID, nCmd);
}

void COutputBar::ShowList(int nIndex) {
  if (m_pInfoDlg) m_pInfoDlg->ShowList(nIndex);
}
