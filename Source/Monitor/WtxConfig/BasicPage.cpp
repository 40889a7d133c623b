#include "BasicPage.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "ConfigKit.h"
#include "VxGUI/Exchange.h"
#include "VxGUI/Prompt.h"
#include "VxTranslate/TranslateWindow.h"
#include "WtxConfigModule.h"

using namespace wtxconfig;

namespace {
// DDX of a float: the shortest text that reads back as the value.
QString FloatText(float v) { return QString::number(v, 'g', 6); }
}  // namespace

CBasicPage::CBasicPage(QWidget* pParent) : QWidget(pParent) {
  setObjectName(QString::number(IDD));
  CTemplate t(this);
  t.Size(276, 210);
  m_checks[0] = t.Check(IDC_CHECK_WARNWND, "允许弹出报警窗口", 12, 8, 250);
  m_checks[1] = t.Check(IDC_CHECK_SOUND, "允许声音报警", 12, 22, 250);
  m_checks[2] = t.Check(IDC_CHECK_NETSEND, "允许网络消息报警", 12, 36, 250);

  t.Group(IDC_GROUP_ENVI, "环境参数设置", 7, 52, 262, 54);
  auto* icon = t.Label(IDC_ICON_ENVI, "", 16, 68, 21, 21);
  icon->setPixmap(QPixmap(QString(kResourcePrefix) + "icon24018.png"));
  t.Label(IDC_STATIC_TEMP, "正常温度:", 44, 68, 88);
  m_limits[0] = t.Edit(IDC_EDIT_TEMP_LOW, 134, 66, 44);
  t.Label(0, "--", 181, 68, 10);
  m_limits[1] = t.Edit(IDC_EDIT_TEMP_HIGH, 194, 66, 44);
  t.Label(IDC_STATIC_HUMI, "正常湿度:", 44, 86, 88);
  m_limits[2] = t.Edit(IDC_EDIT_HUMI_LOW, 134, 84, 44);
  t.Label(0, "--", 181, 86, 10);
  m_limits[3] = t.Edit(IDC_EDIT_HUMI_HIGH, 194, 84, 44);
  t.Label(0, "%", 241, 86, 10);

  t.Group(IDC_GROUP_PORTS, "通讯端口设置", 7, 112, 262, 64);
  t.Label(IDC_STATIC_PORT, "Ambrel com port com:", 16, 128, 150);
  m_ports[0] = t.Edit(IDC_EDIT_PORT, 170, 126, 60);
  t.Label(IDC_STATIC_CLIENT_PORT, "Client com port com:", 16, 144, 150);
  m_ports[2] = t.Edit(IDC_EDIT_CLIENT_PORT, 170, 142, 60);
  t.Label(IDC_STATIC_SERVE_PORT, "Client Management com port com:", 16, 160, 150);
  m_ports[1] = t.Edit(IDC_EDIT_SERVE_PORT, 170, 158, 60);
  auto* note = t.Label(0,
                       "Notice:The Client Management com port and the Client com port must be the same as the ports "
                       "set in the network shutdown client program!",
                       7, 180, 262, 26);
  note->setWordWrap(true);
  t.Button(IDOK, "OK", 0, 0)->hide();
  t.Button(IDCANCEL, "Cancel", 0, 0)->hide();
}

BOOL CBasicPage::OnInitDialog() {
  static const struct {
    int id;
    const char* key;
  } kTexts[] = {{IDC_CHECK_WARNWND, "Enable Pop-Up Warnings"},
                {IDC_CHECK_SOUND, "Enable sound warning"},
                {IDC_CHECK_NETSEND, "Enable NT messenger Warning"},
                {IDC_GROUP_ENVI, "Environmental parameter setting"},
                {IDC_STATIC_TEMP, "Normal temperature:"},
                {IDC_STATIC_HUMI, "Normal humidity:"},
                {IDC_GROUP_PORTS, "Com port setting"}};
  for (const auto& t : kTexts) SetCtrlText(this, t.id, t.key);
  TranslateWindow(this);
  return TRUE;
}

BOOL CBasicPage::SetData(int bWarnWnd, int bNetSend, int bSound, int nPort, int nServePort, int nClientPort,
                         const float* pLimits) {
  m_bWarnWnd = bWarnWnd;
  m_bNetSend = bNetSend;
  m_bSound = bSound;
  m_nPort = nPort;
  m_nServePort = nServePort;
  m_nClientPort = nClientPort;
  m_fHumiLow = pLimits[0];
  m_fTempLow = pLimits[1];
  m_fHumiHigh = pLimits[2];
  m_fTempHigh = pLimits[3];
  return UpdateData(false) ? TRUE : FALSE;
}

bool CBasicPage::UpdateData(bool save) {
  int* switches[] = {&m_bWarnWnd, &m_bSound, &m_bNetSend};
  float* limits[] = {&m_fTempLow, &m_fTempHigh, &m_fHumiLow, &m_fHumiHigh};
  int* ports[] = {&m_nPort, &m_nServePort, &m_nClientPort};
  if (!save) {
    for (int i = 0; i < 3; ++i) m_checks[i]->setChecked(*switches[i] != 0);
    for (int i = 0; i < 4; ++i) m_limits[i]->setText(FloatText(*limits[i]));
    for (int i = 0; i < 3; ++i) m_ports[i]->setText(QString::number(*ports[i]));
    return true;
  }
  for (int i = 0; i < 3; ++i) *switches[i] = m_checks[i]->isChecked() ? 1 : 0;
  // Field by field, as the framework's exchange stops at the first bad one.
  for (int i = 0; i < 4; ++i)
    if (!vxgui::ExchangeFloat(m_limits[i], *limits[i])) return false;
  for (int i = 0; i < 3; ++i)
    if (!vxgui::ExchangeInt(m_ports[i], *ports[i], kMinPort, kMaxPort)) return false;
  return true;
}

int CBasicPage::CheckData() {
  if (!UpdateData(true)) return 0;
  if (m_nServePort == m_nPort || m_nClientPort == m_nPort || m_nClientPort == m_nServePort) {
    vxgui::MessageBox(Tr("The com port com setted can not be the same!"));
    return 0;
  }
  return 1;
}

void CBasicPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();  // Enter on the page does not close the dialog
    return;
  }
  QWidget::keyPressEvent(event);
}
