#include "FlipImage.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include "ControlKit/VxOleControl.h"
#include "VxGUI/DialogUnits.h"

CFlipImageCtrl::CFlipImageCtrl(QWidget* parent) : CVxAtlControl(parent) {
  m_extent = QSize(CVxOleControl::PixelToHimetric(32), CVxOleControl::PixelToHimetric(32));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QPixmap CFlipImageCtrl::Picture(int32_t number) {
  QImage img(QString(":/FlipImage/%1.bmp").arg(number));
  if (img.isNull()) return {};
  QPixmap pix = QPixmap::fromImage(img);
  pix.setMask(pix.createMaskFromColor(Qt::white, Qt::MaskInColor));
  return pix;
}

HRESULT CFlipImageCtrl::SetBitmap(int32_t number) {
  if ((number < 0 && number != -1) || number == m_lBitmap) return S_FALSE;
  m_lBitmap = number;
  if (number != -1) {
    m_picture = Picture(number);
    if (!m_picture.isNull())
      m_extent = QSize(CVxOleControl::PixelToHimetric(m_picture.width()),
                       CVxOleControl::PixelToHimetric(m_picture.height()));
  }
  update();
  return S_OK;
}

HRESULT CFlipImageCtrl::StartAnimate() {
  m_bBlink = true;
  m_timer.start(kBlinkMs, this);  // restarting keeps one timer
  return S_OK;
}

HRESULT CFlipImageCtrl::StopAnimate(int32_t showBitmap) {
  m_bShow = showBitmap;
  m_bBlink = false;
  m_timer.stop();
  update();
  return S_OK;
}

HRESULT CFlipImageCtrl::Animate() {
  m_bBlink = true;
  update();
  return S_OK;
}

HRESULT CFlipImageCtrl::Draw(QPainter& painter, const QRect& bounds) {
  if (m_lBitmap == -1) return S_OK;
  if (m_picture.isNull()) m_picture = Picture(m_lBitmap);
  if (m_picture.isNull()) return S_FALSE;  // tried again on the next paint
  bool draw = m_bShow != 0;
  if (m_bBlink) m_bShow = m_bShow ? 0 : 1;
  // Stretched over the bounds, placed at their top-left.
  if (draw) painter.drawPixmap(bounds, m_picture);
  return S_OK;
}

void CFlipImageCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), vxgui::ColorFromRef(AmbientBackColor()));
  Draw(p, rect());
}

void CFlipImageCtrl::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_timer.timerId()) update();
  CVxAtlControl::timerEvent(event);
}

QSize CFlipImageCtrl::sizeHint() const {
  return QSize(CVxOleControl::HimetricToPixel(m_extent.width()), CVxOleControl::HimetricToPixel(m_extent.height()));
}

const CVxDispMap& CFlipImageCtrl::GetDispMap() const {
  static const CVxDispMap map(
      nullptr, {DispProperty<CFlipImageCtrl, int32_t>(1, "Bitmap", VxKind::Long, &CFlipImageCtrl::GetBitmap,
                                                      &CFlipImageCtrl::SetBitmap),
                DispMethod<CFlipImageCtrl>(2, "StartAnimate", &CFlipImageCtrl::StartAnimate),
                DispMethod<CFlipImageCtrl, int32_t>(3, "StopAnimate", &CFlipImageCtrl::StopAnimate),
                DispMethod<CFlipImageCtrl>(4, "Animate", &CFlipImageCtrl::Animate)});
  return map;
}

std::vector<CVxAtlControl::tagPropMapEntry> CFlipImageCtrl::GetPropertyMap() const { return {{"Bitmap", 1, VT_I4}}; }

std::vector<CVxPropertyPage*> CFlipImageCtrl::CreatePropertyPages() const {
  return {new CFlipImageCtrlPP(const_cast<CFlipImageCtrl*>(this))};
}

// ---- the page ----

CFlipImageCtrlPP::CFlipImageCtrlPP(CVxControl* control)
    : CVxPropertyPage(FlipImageString(103), 271, 105, "MS Sans Serif", 9), m_control(control) {
  setObjectName("107");
  AddStatic(-1, tr("Bitmap ID"), 53, 41, 50, 10);
  vxgui::CDialogUnits du(font());
  m_list = new QComboBox(this);
  m_list->setObjectName("202");
  m_list->setGeometry(du.X(113), du.Y(38), du.X(94), du.Y(13));
  for (const char* name : {"UPS_DISCONNECT", "UPS_POWER", "UPS_UNKNOW", "UPS_RED", "UPS_GREEN", "UPS_GRAY"})
    m_list->addItem(name);
  m_list->setCurrentIndex(-1);
  connect(m_list, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_bSyncing || index < 0 || !m_control) return;
    m_control->PutProperty(1, CVxValue::Long(index + 1));
    SetModifiedFlag(true);
  });
}

void CFlipImageCtrlPP::Sync() {
  if (!m_control) return;
  CVxValue v;
  if (m_control->GetProperty(1, v) != S_OK) return;
  m_bSyncing = true;
  m_list->setCurrentIndex(v.num >= 1 && v.num <= 6 ? int(v.num - 1) : -1);
  m_bSyncing = false;
}

void CFlipImageCtrlPP::showEvent(QShowEvent* event) {
  Sync();
  CVxPropertyPage::showEvent(event);
}

void CFlipImageCtrlPP::hideEvent(QHideEvent* event) {
  Sync();
  CVxPropertyPage::hideEvent(event);
}

QString FlipImageString(int id) {
  switch (id) {
    case 103: return "FlipImageCtrlPP";
    case 104: return "Help File Name";
    case 105: return "Your Help String";
  }
  return {};
}
