#include "ConduitView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include "ConduitViewIds.h"

namespace {
VxRect Client(const QWidget& w) { return VxRect::FromQRect(w.rect()); }
}  // namespace

CConduitView::CConduitView(QWidget* parent, int32_t flowType, int32_t maxFlowType, int32_t stopFlowType, bool elbow)
    : CVxOleControl(parent),
      m_lFlowType(flowType),
      m_lMaxFlowType(maxFlowType),
      m_lStopFlowType(stopFlowType),
      m_bElbow(elbow) {
  InternalSetReadyState(READYSTATE_LOADING);
  // The paint covers the whole client area.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CConduitView::~CConduitView() = default;

void CConduitView::Attach(std::unique_ptr<CFlowEngine> engine, std::unique_ptr<CPipeBody> body) {
  m_engine = std::move(engine);
  m_body = std::move(body);
  UpdateShape();
}

HRESULT CConduitView::SetFlowType(int32_t type) {
  if (type < 0 || type > m_lMaxFlowType || type == m_lFlowType) return S_OK;
  m_lFlowType = type;
  if (type != m_engine->GetDirection()) {
    m_engine->SetDirection(type);
    m_engine->Reset();
  }
  SetModifiedFlag();
  InvalidateControl();
  return S_OK;
}

HRESULT CConduitView::SetPipeDiameter(int32_t diameter) {
  if (diameter == m_lPipeDiameter) return S_OK;
  m_lPipeDiameter = diameter;
  SetModifiedFlag();
  UpdateShape();
  InvalidateControl();
  return S_OK;
}

HRESULT CConduitView::StartFlow() {
  m_timer.start(kTimerPeriodMs, Qt::PreciseTimer, this);
  m_bFlowState = true;
  return S_OK;
}

HRESULT CConduitView::StopFlow() {
  SetFlowType(m_lStopFlowType);
  m_timer.stop();
  m_bFlowState = false;
  return S_OK;
}

HRESULT CConduitView::Flow() {
  const VxRect r = Client(*this);
  m_engine->Step(&r);
  update();
  return S_OK;
}

void CConduitView::OnResetState() {
  CVxOleControl::OnResetState();
  UpdateShape();
}

bool CConduitView::LoadStream(CArchive& ar) {
  // Loading sets the stored fields only; the engine keeps its direction.
  bool ok = CVxOleControl::LoadStream(ar);
  UpdateShape();
  return ok;
}

void CConduitView::UpdateShape() {
  // A Qt widget is sized after it is made: region and cached body follow every change
  // of size or diameter, or they would show the pipe of another size.
  m_cache = QPixmap();
  if (!m_body) return;
  const QRegion shape = Shape();
  // An empty mask would mean no mask: a region outside the widget hides all of it.
  setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape);
}

QRegion CConduitView::Shape() const { return m_body ? m_body->Shape(Client(*this)) : QRegion(); }

void CConduitView::resizeEvent(QResizeEvent* event) {
  UpdateShape();
  CVxOleControl::resizeEvent(event);
}

void CConduitView::paintEvent(QPaintEvent*) {
  if (m_cache.size() != size() || m_cache.isNull()) {
    m_cache = QPixmap(size());
    m_cache.fill(vxgui::ColorFromRef(AmbientBackColor()));
    QPainter cache(&m_cache);
    m_body->Paint(cache, Client(*this));
  }
  QPainter p(this);
  p.drawPixmap(0, 0, m_cache);
  p.setPen(Qt::black);
  m_engine->Draw(p);
}

void CConduitView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_timer.timerId()) Flow();
  CVxOleControl::timerEvent(event);
}

void CConduitView::OnDraw(QPainter& painter, const QRect& bounds) {
  painter.save();
  painter.setClipRect(bounds);
  painter.fillRect(bounds, vxgui::ColorFromRef(AmbientBackColor()));
  const VxRect b = VxRect::FromQRect(bounds);
  m_body->Paint(painter, b);
  // The elbows lay their blocks out one pixel inside the right and bottom edges.
  VxRect step = b;
  if (m_bElbow) {
    step.right -= 1;
    step.bottom -= 1;
  }
  m_engine->Step(&step);
  painter.setPen(Qt::black);
  m_engine->Draw(painter);
  m_engine->Reset();
  painter.restore();
  // The next active paint builds its cache anew.
  m_cache = QPixmap();
}

// ---- the four classes ----

namespace {

tagDispEntry FlowTypeRow(DISPID id) {
  return DispProperty<CConduitView, int32_t>(id, "FlowType", VxKind::Long, &CConduitView::GetFlowType,
                                             &CConduitView::SetFlowType);
}
tagDispEntry PipeDiameterRow(DISPID id) {
  return DispProperty<CConduitView, int32_t>(id, "PipeDiameter", VxKind::Long, &CConduitView::GetPipeDiameter,
                                             &CConduitView::SetPipeDiameter);
}
tagDispEntry ReadyStateRow() {
  return DispProperty<CVxOleControl, int32_t>(DISPID_READYSTATE, "ReadyState", VxKind::Long,
                                              &CVxOleControl::GetReadyState);
}
// The straight pipes: 1 FlowType, 2 PipeDiameter, 3 StartFlow, 4 StopFlow, 5 GetFlowState
// (a method with a result: read through GetProperty).
std::vector<tagDispEntry> StraightRows() {
  return {FlowTypeRow(1),
          PipeDiameterRow(2),
          DispMethod<CConduitView>(3, "StartFlow", &CConduitView::StartFlow),
          DispMethod<CConduitView>(4, "StopFlow", &CConduitView::StopFlow),
          DispProperty<CConduitView, int32_t>(5, "GetFlowState", VxKind::Long, &CConduitView::GetFlowState),
          ReadyStateRow()};
}
// The elbows: 1 PipeDiameter, 2 FlowType, 3 StartFlow, 4 StopFlow, 5 Flow.
std::vector<tagDispEntry> ElbowRows() {
  return {PipeDiameterRow(1),
          FlowTypeRow(2),
          DispMethod<CConduitView>(3, "StartFlow", &CConduitView::StartFlow),
          DispMethod<CConduitView>(4, "StopFlow", &CConduitView::StopFlow),
          DispMethod<CConduitView>(5, "Flow", &CConduitView::Flow),
          ReadyStateRow()};
}

void ExchangeDiameterAndType(CVxPropExchange& px, int32_t& diameter, int32_t& type) {
  px.PX_Long("PipeDiameter", diameter, 12);
  px.PX_Long("FlowType", type, 1);
}

}  // namespace

CHorConduitView::CHorConduitView(QWidget* parent) : CConduitView(parent, 1, 2, 2, false) {
  Attach(std::make_unique<CHorFlowEngine>(), std::make_unique<CHorPipeBody>(&m_lPipeDiameter));
}
const CVxDispMap& CHorConduitView::GetDispMap() const {
  static const CVxDispMap map(nullptr, StraightRows());
  return map;
}
void CHorConduitView::DoPropExchange(CVxPropExchange& px) {
  ExchangeDiameterAndType(px, m_lPipeDiameter, m_lFlowType);
}
std::vector<CVxPropertyPage*> CHorConduitView::CreatePropertyPages() const { return {new CHorPipeFlowPropPage}; }
QString CHorConduitView::GetUserTypeName() const { return ConduitViewString(conduitview::kHorPipeFlow.typeNameId); }

CVerConduitView::CVerConduitView(QWidget* parent) : CConduitView(parent, 1, 2, 2, false) {
  Attach(std::make_unique<CVerFlowEngine>(), std::make_unique<CVerPipeBody>(&m_lPipeDiameter));
}
const CVxDispMap& CVerConduitView::GetDispMap() const {
  static const CVxDispMap map(nullptr, [] {
    auto rows = StraightRows();
    rows.push_back(DispMethod<CConduitView>(6, "Flow", &CConduitView::Flow));
    return rows;
  }());
  return map;
}
void CVerConduitView::DoPropExchange(CVxPropExchange& px) {
  ExchangeDiameterAndType(px, m_lPipeDiameter, m_lFlowType);
}
std::vector<CVxPropertyPage*> CVerConduitView::CreatePropertyPages() const { return {new CVerPipeFlowPropPage}; }
QString CVerConduitView::GetUserTypeName() const { return ConduitViewString(conduitview::kVerPipeFlow.typeNameId); }

CLeftTopConduitView::CLeftTopConduitView(QWidget* parent) : CConduitView(parent, 1, 3, 3, true) {
  Attach(std::make_unique<CLeftTopFlowEngine>(&m_lPipeDiameter), std::make_unique<CLeftTopPipeBody>(&m_lPipeDiameter));
}
const CVxDispMap& CLeftTopConduitView::GetDispMap() const {
  static const CVxDispMap map(nullptr, ElbowRows());
  return map;
}
void CLeftTopConduitView::DoPropExchange(CVxPropExchange& px) {
  ExchangeDiameterAndType(px, m_lPipeDiameter, m_lFlowType);
}
std::vector<CVxPropertyPage*> CLeftTopConduitView::CreatePropertyPages() const {
  return {new CLeftTopPipeFlowPropPage};
}
QString CLeftTopConduitView::GetUserTypeName() const {
  return ConduitViewString(conduitview::kLeftTopPipeFlow.typeNameId);
}

// FlowType reads 1 from the start: the direction its engine starts in.
CRightTopConduitView::CRightTopConduitView(QWidget* parent) : CConduitView(parent, 1, 2, 2, true) {
  Attach(std::make_unique<CRightTopFlowEngine>(&m_lPipeDiameter),
         std::make_unique<CRightTopPipeBody>(&m_lPipeDiameter));
}
const CVxDispMap& CRightTopConduitView::GetDispMap() const {
  static const CVxDispMap map(nullptr, ElbowRows());
  return map;
}
std::vector<CVxPropertyPage*> CRightTopConduitView::CreatePropertyPages() const {
  return {new CRightTopPipeFlowPropPage};
}
QString CRightTopConduitView::GetUserTypeName() const {
  return ConduitViewString(conduitview::kRightTopPipeFlow.typeNameId);
}

CPipeFlowPropPage::CPipeFlowPropPage(int dialogId, int typeNameId)
    : CVxPropertyPage(ConduitViewString(dialogId), 250, 62), m_nDialogId(dialogId) {
  setObjectName(QString::number(dialogId));
  AddStatic(-1, tr("%1 has no settings of its own: the diagram sets its flow.").arg(ConduitViewString(typeNameId)),
            7, 25, 229, 16);
}

QString ConduitViewString(int id) {
  switch (id) {
    case 1: return "HorPipeFlow Control";
    case 2: return "HorPipeFlow Property Page";
    case 3: return "VerPipeFlow Control";
    case 4: return "VerPipeFlow Property Page";
    case 5: return "LeftTopPipeFlow Control";
    case 6: return "LeftTopPipeFlow Property Page";
    case 7: return "RightTopPipeFlow Control";
    case 8: return "RightTopPipeFlow Property Page";
    case 200:
    case 201:
    case 202:
    case 203: return "General";
  }
  return {};
}

QPixmap ConduitViewToolboxBitmap(int id) {
  if (id < 1 || id > 4) return {};
  return QPixmap(QString(":/ConduitView/%1.bmp").arg(id));
}
