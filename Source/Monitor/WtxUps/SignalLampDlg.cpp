#include "SignalLampDlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>

#include "Instruments/Instruments.h"
#include "UpsStatusDlg.h"
#include "VxDB.h"
#include "VxTranslate/TranslateWindow.h"

namespace WtxUps {

namespace {
constexpr int kBoardLink = 0x8F9F;
constexpr int kFirstInput = 0x8F80, kLastInput = 0x8F8F;
const char* const kGifs[3] = {"Gif_one\\yellow.gif", "Gif_one\\red.gif", "Gif_one\\gray.gif"};
}  // namespace

CSignalLampDlg::CSignalLampDlg(QWidget* parent, const PageContext& ctx)
    : CLampPageBase(parent), m_variant(ctx.variant), m_pDB(ctx.db) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  m_title = new QLabel("Signal board status", this);
  m_title->setObjectName("3067");
  m_title->setWordWrap(true);
  m_title->setAlignment(Qt::AlignCenter);
  m_line = new QFrame(this);
  m_line->setObjectName("3068");
  m_line->setFrameShape(QFrame::VLine);
  m_line->setStyleSheet("background: #A0A0A0; border: none;");
  const int lampIds[5] = {3057, 3059, 3061, 3063, 3065};
  for (int i = 0; i < 5; ++i) {
    QWidget* lamp = m_variant == Variant::SinglePhase ? static_cast<QWidget*>(new CPictureEx(this)) : new QLabel(this);
    lamp->setObjectName(QString::number(lampIds[i]));
    m_lamps[size_t(i)] = lamp;
    m_texts[size_t(i)] = new QLabel(i == 4 ? "Connect" : "", this);
    m_texts[size_t(i)]->setObjectName(QString::number(lampIds[i] + 1));
    m_texts[size_t(i)]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_texts[size_t(i)]->setWordWrap(true);
  }
  m_bInit = true;
  TranslateWindow(this);
  if (m_variant == Variant::ThreePhase) LoadLampImages(m_img);
  for (int i = 0; i < 4; ++i) {
    m_lamps[size_t(i)]->hide();
    m_texts[size_t(i)]->hide();
  }
  hide();
}

void CSignalLampDlg::FitHeight() {
  if (!m_bInit || !parentWidget()) return;
  const int h = parentWidget()->height() - 30;
  if (height() != h) resize(width(), h);
}

void CSignalLampDlg::ShowPage(int nCmdShow) {
  if (nCmdShow != 0 && m_bInit && parentWidget()) {
    const int w = parentWidget()->width();
    setGeometry(w - 85, 40, 85, parentWidget()->height() - 30);
  }
  setVisible(nCmdShow != 0);
}

void CSignalLampDlg::resizeEvent(QResizeEvent*) {
  if (!m_bInit) return;
  // The page is as high as its parent less 30, whoever sizes it.
  FitHeight();
  m_line->setGeometry(0, 0, 1, height());
  const int w = width();
  m_title->setGeometry(4, 4, w - 8, 36);
  for (int i = 0; i < 5; ++i) {
    const int y = 48 + i * 64;
    m_lamps[size_t(i)]->setGeometry((w - 24) / 2, y, 24, 24);
    m_texts[size_t(i)]->setGeometry(2, y + 26, w - 4, 34);
  }
}

void CSignalLampDlg::contextMenuEvent(QContextMenuEvent* event) {
  if (!parentWidget()) return;
  QContextMenuEvent forwarded(event->reason(), parentWidget()->mapFromGlobal(event->globalPos()), event->globalPos());
  QApplication::sendEvent(parentWidget(), &forwarded);
}

void CSignalLampDlg::SetLamp(int lamp, int state) {
  m_state[size_t(lamp)] = state;
  QWidget* w = m_lamps[size_t(lamp)];
  if (m_variant == Variant::SinglePhase) {
    auto* pic = static_cast<CPictureEx*>(w);
    pic->Stop();
    pic->UnLoad();
    if (pic->Load(kGifs[state])) pic->Draw();
  } else {
    static_cast<QLabel*>(w)->setPixmap(m_img[state].scaled(24, 24, Qt::KeepAspectRatio));
  }
}

void CSignalLampDlg::SetDevice(int nDevID) {
  m_nDevID = -1;
  if (nDevID < 1) return;
  m_nDevID = nDevID;
  LoadSignals();
}

void CSignalLampDlg::LoadSignals() {
  SetLamp(4, kLampUnknown);
  m_signals.clear();
  int used = 0;
  const std::string sql =
      "select wd_id,p_id,s_way,s_type,s_use,s_name,s_warn,s_cancelwarn from t_devsignalparam where ab_id=" +
      std::to_string(m_nDevID) + " and s_use=1 and s_type<>2 order by s_id";
  if (m_pDB && m_pDB->Open(sql.c_str())) {
    for (; !m_pDB->IsEof() && used < 4; m_pDB->MoveNext()) {
      Signal s;
      s.s_type = m_pDB->GetIntValue("s_type");
      if (s.s_type == 1) continue;
      s.lamp = used++;
      s.wd_id = m_pDB->GetIntValue("wd_id");
      s.p_id = m_pDB->GetIntValue("p_id");
      s.s_way = m_pDB->GetIntValue("s_way");
      s.s_use = m_pDB->GetIntValue("s_use");
      s.s_name = m_pDB->GetStringValue("s_name");
      s.s_warn = m_pDB->GetStringValue("s_warn");
      s.s_cancelwarn = m_pDB->GetStringValue("s_cancelwarn");
      m_lamps[size_t(s.lamp)]->show();
      m_texts[size_t(s.lamp)]->show();
      SetLamp(s.lamp, kLampUnknown);
      m_texts[size_t(s.lamp)]->setText(QString::fromStdString(s.s_name));
      m_signals[s.p_id] = std::move(s);
    }
  }
  for (int i = used; i < 4; ++i) {
    m_lamps[size_t(i)]->hide();
    m_texts[size_t(i)]->hide();
  }
}

void CSignalLampDlg::OnDeviceData(int nParaId, const CVxkData& value) {
  if (VxDataKind(value.GetID()) != DATA_KIND_MEASURE) return;
  const short v = value.Get_short();
  if (v != 0 && v != 1) return;
  if (nParaId == kBoardLink) {
    SetLamp(4, v == 1 ? kLampFault : kLampNormal);
    return;
  }
  if (nParaId < kFirstInput || nParaId > kLastInput) return;
  auto it = m_signals.find(nParaId);
  if (it == m_signals.end()) return;
  SetLamp(it->second.lamp, v == 1 ? kLampFault : kLampNormal);
  m_texts[size_t(it->second.lamp)]->setText(QString::fromStdString(v == 1 ? it->second.s_warn : it->second.s_cancelwarn));
}

std::string CSignalLampDlg::LampText(int lamp) const { return m_texts[size_t(lamp)]->text().toStdString(); }

bool CSignalLampDlg::LampShown(int lamp) const { return !m_lamps[size_t(lamp)]->isHidden(); }

}  // namespace WtxUps
