#include "ShutdownDlg.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "CrisisEngine.h"
#include "SevUILog.h"
#include "VxAPI.h"
#include "VxGUI/Prompt.h"
#include "VxCrisis/CrisisChannel.h"
#include "VxLMsg.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxTranslate/TranslateWindow.h"

namespace {

QString Tr(const char* text) { return QString::fromUtf8(GetTranslateText(text)); }

}  // namespace

CShutdownDlg::CShutdownDlg()
    : m_pTime(new QLabel(QStringLiteral("Left time:s"), this)),
      m_pReason(new QLabel(this)),
      m_pNote(new QLabel(QStringLiteral("The computer is about to be shut down. Please make sure to save your files."), this)),
      m_pMessage(new QGroupBox(QStringLiteral("Message"), this)),
      m_pDont(new QPushButton(QStringLiteral("Don't shut down the computer"), this)) {
  setObjectName(QString::number(IDD));
  setWindowTitle(QStringLiteral("System power off"));
  m_pTime->setObjectName(QString::number(IDC_TIME));
  m_pReason->setObjectName(QString::number(IDC_REASON));
  m_pNote->setObjectName(QString::number(IDC_NOTE));
  m_pMessage->setObjectName(QString::number(IDC_MESSAGE));
  m_pDont->setObjectName(QString::number(IDC_DONT));
  m_pDont->setAutoDefault(false);
  m_pReason->setTextFormat(Qt::PlainText);
  m_pNote->setWordWrap(true);
  QFont big = m_pTime->font();
  big.setPointSizeF(big.pointSizeF() * 1.5);
  big.setBold(true);
  m_pTime->setFont(big);

  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  auto* text = new QVBoxLayout;
  text->addWidget(m_pNote);
  text->addWidget(m_pTime);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addLayout(text, 1);
  auto* box = new QVBoxLayout(m_pMessage);
  box->addWidget(m_pReason);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_pDont);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_pMessage);
  layout->addLayout(buttons);
  setMinimumWidth(400);

  m_timer.setInterval(1000);
  connect(&m_timer, &QTimer::timeout, this, &CShutdownDlg::OnTimer);
  connect(m_pDont, &QPushButton::clicked, this, &CShutdownDlg::OnDontShutdown);
  m_box = [this](const QString& text) {
    vxgui::MessageBox(text.toStdString(), windowTitle().toStdString().c_str(), MB_ICONEXCLAMATION);
  };
}

CShutdownDlg::~CShutdownDlg() = default;

void CShutdownDlg::SetEngine(CCrisisEngine* crisis, int showUI) {
  std::lock_guard<std::recursive_mutex> l(m_cs);
  m_pCrisis = crisis;
  m_bShowUI = showUI;
}

BOOL CShutdownDlg::OnInitDialog() {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
  }
  {
    std::lock_guard<std::recursive_mutex> l(m_cs);
    m_nDelay = {-1, -1, -1};
  }
  TranslateWindow(this);
  hide();
  return TRUE;
}

void CShutdownDlg::SetCountdown(BYTE actType, int type, int seconds, const char* reason) {
  std::lock_guard<std::recursive_mutex> l(m_cs);
  m_byActType = actType;
  InitWatch(sevui::kModule, WATCH_ERROR);
  Watch("acttype:%X,warntype:%X,ndelaytime:%ld \r\n", static_cast<unsigned>(actType),
        static_cast<unsigned>(static_cast<BYTE>(type)), static_cast<long>(seconds));
  if (seconds < 0 || type < TYPE_AC || type > TYPE_UPSOFF) return;
  int& delay = m_nDelay[type - 1];
  if (delay > 0) return;  // the running countdown is the crisis library's too
  m_strReason[type - 1] = std::string(vxp::Utf8Prefix(reason ? reason : "", 511));
  delay = seconds;
  QueueDisplay(true);
}

void CShutdownDlg::SetDelay(int type, int seconds) {
  std::lock_guard<std::recursive_mutex> l(m_cs);
  m_nDelay[type - 1] = seconds < 0 ? -1 : seconds;
  QueueDisplay(false);
}

void CShutdownDlg::SetAcDelay(int seconds) { SetDelay(TYPE_AC, seconds); }
void CShutdownDlg::SetBatLowDelay(int seconds) { SetDelay(TYPE_BATLOW, seconds); }
void CShutdownDlg::SetUpsOffDelay(int seconds) { SetDelay(TYPE_UPSOFF, seconds); }

void CShutdownDlg::SetAutoSave(int autoSave) {
  std::lock_guard<std::recursive_mutex> l(m_cs);
  m_nAutoSave = autoSave;
}

int CShutdownDlg::TimeLeft() const {
  std::lock_guard<std::recursive_mutex> l(m_cs);
  return m_nTimeLeft;
}

int CShutdownDlg::Countdown(int type) const {
  std::lock_guard<std::recursive_mutex> l(m_cs);
  return type >= TYPE_AC && type <= TYPE_UPSOFF ? m_nDelay[type - 1] : -1;
}

void CShutdownDlg::QueueDisplay(bool startTimer) {
  QMetaObject::invokeMethod(
      this,
      [this, startTimer] {
        std::lock_guard<std::recursive_mutex> l(m_cs);
        UpdateDisplay();
        if (startTimer) StartTimer();
      },
      Qt::QueuedConnection);
}

void CShutdownDlg::UpdateDisplay() {
  m_nTimeLeft = -1;
  for (int d : m_nDelay)
    if (d != -1) m_nTimeLeft = m_nTimeLeft == -1 ? d : std::min(m_nTimeLeft, d);
  // The gravest pending cause is shown: UPS off, then low battery, then mains failure.
  for (int type : {TYPE_UPSOFF, TYPE_BATLOW, TYPE_AC})
    if (m_nDelay[type - 1] != -1) {
      if (!m_strReason[type - 1].empty()) m_pReason->setText(QString::fromStdString(m_strReason[type - 1]));
      break;
    }
  if (m_nTimeLeft <= 0) {
    hide();
    return;
  }
  m_pTime->setText(Tr("Time left") + QStringLiteral(": %1 s").arg(m_nTimeLeft));
  if (m_bShowUI == 1) {
    show();
    raise();
  }
}

void CShutdownDlg::StartTimer() {
  m_bTimerOn = true;
  if (!m_bManualTimer) m_timer.start();
}

void CShutdownDlg::StopTimer() {
  m_bTimerOn = false;
  m_timer.stop();
}

void CShutdownDlg::OnTimer() {
  std::unique_lock<std::recursive_mutex> l(m_cs);
  if (std::all_of(m_nDelay.begin(), m_nDelay.end(), [](int d) { return d == -1; })) {
    StopTimer();
    m_nTimeLeft = -1;
    hide();
    return;
  }
  for (int& d : m_nDelay)
    if (d > 0) --d;
  UpdateDisplay();
  if (m_nTimeLeft != 0) return;
  StopTimer();
  hide();
  if (SendShutdown()) return;
  // The box waits for the user: the crisis engine must not wait with it.
  l.unlock();
  if (m_box) m_box(QStringLiteral("local message engine init fail!"));
}

bool CShutdownDlg::SendShutdown() {
  // A channel engine of its own: the request comes from the countdown, not the
  // receiver, whose engine thread may be busy with a trigger.
  CVxLMsg engine;
  if (!engine.InitEngine(CRISIS_CHANNEL_SERVICE, {}, nullptr, 0, CRISIS_CHANNEL_SLOTS, CRISIS_CHANNEL_SLOT_SIZE)) {
    InitWatch(sevui::kModule, WATCH_WARNING);
    Watch("local message engine init fail!");
    return false;
  }
  CVxkDataGroup request;
  request.Add(1, MSGID_CRISIS_SHUTDOWN);
  engine.SendMsg(request, 0);
  return true;
}

void CShutdownDlg::OnDontShutdown() {
  std::lock_guard<std::recursive_mutex> l(m_cs);
  m_nDelay = {-1, -1, -1};
  if (m_pCrisis && m_bShowUI == 1) {
    CVxkDataGroup cancel;
    cancel.Add(1, MSGID_CRISIS_USER_CANCEL);
    m_pCrisis->SendMsg(cancel, 0);
  }
}

void CShutdownDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape neither confirm nor close the countdown.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
