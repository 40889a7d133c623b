#include "VxGUI/PPToolTip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QAbstractScrollArea>
#include <QTimer>

#include "VxGUI/HtmlText.h"

CPPToolTip::CPPToolTip(QWidget* owner, std::string resourcePrefix, TextQuery query, Params params)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint),
      m_owner(owner),
      m_prefix(std::move(resourcePrefix)),
      m_query(std::move(query)),
      m_params(params) {
  setObjectName("CPPToolTip");
  setAttribute(Qt::WA_TranslucentBackground, false);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(m_params.borderWidth + 4, m_params.borderHeight + 4, m_params.borderWidth + 4,
                             m_params.borderHeight + 4);
  m_label = new QLabel(this);
  m_label->setTextFormat(Qt::RichText);
  layout->addWidget(m_label);
  m_showTimer = new QTimer(this);
  m_showTimer->setSingleShot(true);
  m_showTimer->setInterval(m_params.showDelayMs);
  connect(m_showTimer, &QTimer::timeout, this, [this] { OnShowTimer(); });
  m_hideTimer = new QTimer(this);
  m_hideTimer->setSingleShot(true);
  m_hideTimer->setInterval(m_params.displayMs);
  connect(m_hideTimer, &QTimer::timeout, this, [this] { Pop(); });
  QWidget* target = owner;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(owner)) target = area->viewport();
  if (target) {
    target->setMouseTracking(true);
    target->installEventFilter(this);
  }
}

CPPToolTip::~CPPToolTip() = default;

void CPPToolTip::OnHover(QPoint at) {
  if (at == m_at && isVisible()) return;
  m_at = at;
  m_showTimer->start();
}

void CPPToolTip::OnShowTimer() {
  QPoint where = m_at;
  std::string text = m_query ? m_query(m_at, &where) : std::string();
  if (text.empty()) {
    Pop();
    return;
  }
  m_label->setText(QString::fromStdString(vxgui::ResolveImageTags(text, m_prefix)));
  adjustSize();
  QWidget* base = m_owner;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(m_owner)) base = area->viewport();
  move(base ? base->mapToGlobal(where) : where);
  show();
  m_hideTimer->start();
}

void CPPToolTip::Pop() {
  m_showTimer->stop();
  m_hideTimer->stop();
  m_label->clear();
  hide();
}

QString CPPToolTip::Html() const { return isVisible() ? m_label->text() : QString(); }

bool CPPToolTip::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove: OnHover(static_cast<QMouseEvent*>(event)->position().toPoint()); break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel: Pop(); break;
    case QEvent::ToolTip: return true;  // this tip, not Qt's
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void CPPToolTip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, vxgui::ColorFromRef(m_params.begin));
  g.setColorAt(0.5, vxgui::ColorFromRef(m_params.middle));
  g.setColorAt(1, vxgui::ColorFromRef(m_params.end));
  p.fillRect(rect(), g);
  QColor border = vxgui::ColorFromRef(m_params.border);
  int bw = m_params.borderWidth, bh = m_params.borderHeight;
  p.fillRect(0, 0, width(), bh, border);
  p.fillRect(0, height() - bh, width(), bh, border);
  p.fillRect(0, 0, bw, height(), border);
  p.fillRect(width() - bw, 0, bw, height(), border);
}
