// The pages of the battery and caption boxes. They work on the control itself (or the
// one its ControlPointer names) and apply every change at once; Apply adds nothing.
#include <QGroupBox>
#include <QPushButton>

#include "PowerDial.h"
#include "VxGUI/DialogUnits.h"

namespace {

// The leading decimal integer of a text, 0 when there is none.
int32_t LeadingInt(const QString& text) {
  const std::string s = text.trimmed().toStdString();
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), INT32_MAX + 1LL);
  v = negative ? -v : v;
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

QLineEdit* AddEdit(CVxPropertyPage* page, int id, const QRect& r, bool readOnly) {
  auto* e = new QLineEdit(page);
  e->setObjectName(QString::number(id));
  e->setReadOnly(readOnly);
  e->setGeometry(r);
  return e;
}

}  // namespace

int ScrollPosition(ScrollCode code, int p, int min, int max, int page, int dragged, bool horizontal) {
  switch (code) {
    case ScrollCode::LineUp: return p > min ? p - 1 : p;
    case ScrollCode::LineDown: return p < max ? p + 1 : p;
    case ScrollCode::PageUp: return p > min ? std::max(p - page, min) : p;
    case ScrollCode::PageDown: return p < max ? std::min(p + page, page <= 1 ? max : max - (page - 1)) : p;
    case ScrollCode::ThumbPosition: return dragged;
    case ScrollCode::ThumbTrack: return horizontal ? -1 : dragged;
    case ScrollCode::EndScroll: return -1;
    case ScrollCode::Top:
    case ScrollCode::Bottom: return p;
  }
  return -1;
}

// ---- the general page ----

namespace {
struct BarRow {
  int bar, edit;
  bool horizontal;
  DISPID which;  // 0..3: first x, first y, second x, second y
};
const BarRow kBars[4] = {{206, 207, true, 0}, {209, 210, false, 1}, {212, 213, true, 2}, {214, 215, false, 3}};
}  // namespace

CPowerDialGeneralPage::CPowerDialGeneralPage(CVxControl* control, bool battery)
    : CVxPropertyPage(PowerDialString(battery ? 201 : 200), battery ? 301 : 299, battery ? 169 : 149,
                      "MS Sans Serif", battery ? 8 : 9),
      m_control(control),
      m_bBattery(battery) {
  setObjectName(battery ? "201" : "200");
  vxgui::CDialogUnits du(font());
  auto* group = new QGroupBox(tr("Title "), this);
  group->setGeometry(du.Rect(7, 5, battery ? 287 : 285, battery ? 157 : 138));
  group->lower();
  CPowerDialCtrl* c = CPowerDialCtrl::Reach(control);
  const int W = c ? c->width() : 0, H = c ? c->height() : 0;
  const int ph = c && battery ? static_cast<CUpsBatteryCtrlCtrl*>(c)->GetPoleHeight() : 0;
  for (int block = 0; block < 2; ++block) {
    const int y0 = 18 + block * (battery ? 72 : 62);
    AddStatic(-1, block == 0 ? tr("The first title ") : tr("The second title"), 15, y0 + 2, 70, 10);
    QLineEdit* text = AddEdit(this, block == 0 ? 201 : 211, du.Rect(90, y0, 185, 13), false);
    if (block == 0) text->setFocusPolicy(Qt::ClickFocus);  // no tab stop
    AddStatic(-1, tr("Horizontal"), 15, y0 + 22, 50, 10);
    AddStatic(-1, tr("Vertical"), 15, y0 + 42, 50, 10);
    for (int k = 0; k < 2; ++k) {
      const BarRow& row = kBars[block * 2 + k];
      auto* bar = new QScrollBar(row.horizontal ? Qt::Horizontal : Qt::Vertical, this);
      bar->setObjectName(QString::number(row.bar));
      bar->setGeometry(row.horizontal ? du.Rect(70, y0 + 22, 150, 10) : du.Rect(70, y0 + 36, 10, 24));
      // The horizontal bars follow the thumb only when it is released.
      bar->setTracking(!row.horizontal);
      AddEdit(this, row.edit, du.Rect(228, y0 + (row.horizontal ? 20 : 40), 40, 13), true);
      int min = 0, max = row.horizontal ? W : (battery ? H - ph : H);
      if (!row.horizontal && battery) min = ph;
      const int page = row.horizontal ? W / 5 : (battery ? (H - ph) / 5 : H / 5);
      // A bar's last position leaves room for the page.
      const int last = std::max(min, max - std::max(page - 1, 0));
      bar->setRange(min, last);
      bar->setPageStep(std::max(page, 1));
      bar->setSingleStep(1);
      bar->setEnabled(last > min);
      connect(bar, &QScrollBar::actionTriggered, this, [this, bar, row, min, max, page](int action) {
        ScrollCode code;
        switch (action) {
          case QAbstractSlider::SliderSingleStepAdd: code = ScrollCode::LineDown; break;
          case QAbstractSlider::SliderSingleStepSub: code = ScrollCode::LineUp; break;
          case QAbstractSlider::SliderPageStepAdd: code = ScrollCode::PageDown; break;
          case QAbstractSlider::SliderPageStepSub: code = ScrollCode::PageUp; break;
          case QAbstractSlider::SliderToMinimum: code = ScrollCode::Top; break;
          case QAbstractSlider::SliderToMaximum: code = ScrollCode::Bottom; break;
          default: return;  // dragging: the bar's tracking applies the table
        }
        const int next = ScrollPosition(code, bar->value(), min, max, page, 0, row.horizontal);
        if (next >= 0) bar->setSliderPosition(std::clamp(next, bar->minimum(), bar->maximum()));
      });
      connect(bar, &QScrollBar::valueChanged, this, [this, row](int v) {
        if (auto* e = Edit(row.edit)) e->setText(QString::number(v));
      });
    }
  }
  if (c) {
    const int32_t values[4] = {c->GetFirstTextX(), c->GetFirstTextY(), c->GetSecondTextX(), c->GetSecondTextY()};
    Edit(201)->setText(QString::fromStdString(c->GetFirstText()));
    Edit(211)->setText(QString::fromStdString(c->GetSecondText()));
    for (int i = 0; i < 4; ++i) {
      QScrollBar* bar = Bar(kBars[i].bar);
      const QSignalBlocker quiet(bar);  // opening shows the numbers, it moves nothing
      bar->setValue(values[i]);
      Edit(kBars[i].edit)->setText(QString::number(values[i]));
    }
  }
  // Every change of an edit's text goes to the control at once.
  connect(Edit(201), &QLineEdit::textChanged, this, [this](const QString& t) {
    if (auto* c = CPowerDialCtrl::Reach(m_control)) c->SetFirstText(t.toStdString());
  });
  connect(Edit(211), &QLineEdit::textChanged, this, [this](const QString& t) {
    if (auto* c = CPowerDialCtrl::Reach(m_control)) c->SetSecondText(t.toStdString());
  });
  for (const BarRow& row : kBars)
    connect(Edit(row.edit), &QLineEdit::textChanged, this, [this, row](const QString& t) {
      CPowerDialCtrl* c = CPowerDialCtrl::Reach(m_control);
      if (!c) return;
      const int32_t v = LeadingInt(t);
      switch (row.which) {
        case 0: c->SetFirstTextX(v); break;
        case 1: c->SetFirstTextY(v); break;
        case 2: c->SetSecondTextX(v); break;
        default: c->SetSecondTextY(v); break;
      }
    });
}

QLineEdit* CPowerDialGeneralPage::Edit(int id) const { return findChild<QLineEdit*>(QString::number(id)); }
QScrollBar* CPowerDialGeneralPage::Bar(int id) const { return findChild<QScrollBar*>(QString::number(id)); }

void CPowerDialGeneralPage::Scroll(int id, ScrollCode code, int dragged) {
  QScrollBar* bar = Bar(id);
  if (!bar) return;
  const bool horizontal = bar->orientation() == Qt::Horizontal;
  // The table's maximum is the range's, before the room for the page.
  const int page = bar->pageStep();
  const int max = bar->maximum() + std::max(page - 1, 0);
  const int next = ScrollPosition(code, bar->value(), bar->minimum(), max, page, dragged, horizontal);
  if (next < 0) return;
  bar->setValue(next);  // its number goes into the edit, and from there to the control
}

// ---- the pole page ----

CUpsBatteryCtrlPolePropPage::CUpsBatteryCtrlPolePropPage(CVxControl* control)
    : CVxPropertyPage(PowerDialString(211), 219, 117, "Microsoft Sans Serif", 9), m_control(control) {
  setObjectName("206");
  vxgui::CDialogUnits du(font());
  auto* c = qobject_cast<CUpsBatteryCtrlCtrl*>(CPowerDialCtrl::Reach(control));
  for (int i = 0; i < 2; ++i) {
    AddStatic(-1, i == 0 ? tr("Pole Width") : tr("Pole Height"), 30, 32 + i * 30, 60, 10);
    QLineEdit* edit = AddEdit(this, 242 + i, du.Rect(100, 30 + i * 30, 50, 13), true);
    auto* spin = new vxgui::CSpinButtonCtrl(this);
    spin->setObjectName(QString::number(244 + i));
    spin->SetBuddy(edit);
    spin->adjustSize();
    spin->move(edit->geometry().right() + 1, edit->y() + (edit->height() - spin->height()) / 2);
    if (c) {
      const int tallest = std::max(c->FirstTextSize().height(), c->SecondTextSize().height());
      spin->SetRange(0, i == 0 ? c->width() : c->height() - tallest);
      spin->SetPos(i == 0 ? c->GetPoleWidth() : c->GetPoleHeight());
    }
    // A step shows in the edit: that new position goes to the control at once.
    connect(edit, &QLineEdit::textChanged, this, [this, spin, i] {
      auto* b = qobject_cast<CUpsBatteryCtrlCtrl*>(CPowerDialCtrl::Reach(m_control));
      if (!b) return;
      const short v = short(std::clamp(spin->GetPos(), -32768, 32767));
      if (i == 0) b->SetPoleWidth(v);
      else b->SetPoleHeight(v);
    });
  }
}

vxgui::CSpinButtonCtrl* CUpsBatteryCtrlPolePropPage::Spin(int id) const {
  return findChild<vxgui::CSpinButtonCtrl*>(QString::number(id));
}

// ---- the colour pages ----

CPowerDialColorPage::CPowerDialColorPage(CVxControl* control, int dialogId, int captionId, int cx, int cy)
    : CVxPropertyPage(PowerDialString(captionId), cx, cy, "Microsoft Sans Serif", 9), m_control(control) {
  setObjectName(QString::number(dialogId));
  vxgui::CDialogUnits du(font());
  struct Row {
    const char* label;
    int edit, button;
    int which;
  };
  const Row rows[3] = {{"FirstTextColor", 233, 235, 0}, {"SecondTextColor", 232, 236, 1}, {"BackColor", 227, 237, 2}};
  CPowerDialCtrl* c = CPowerDialCtrl::Reach(control);
  for (int i = 0; i < 3; ++i) {
    const Row& row = rows[i];
    const int y = 15 + i * 25;
    AddStatic(-1, tr(row.label), 10, y + 2, 62, 10);
    QLineEdit* edit = AddEdit(this, row.edit, du.Rect(72, y, 78, 13), true);
    auto* button = new CVxColorButton(i == 1 ? tr("SelectColor") : tr("SelectColor..."), this);
    button->setObjectName(QString::number(row.button));
    button->setGeometry(du.Rect(153, y - 1, 58, 15));
    if (c) {
      const COLORREF now = row.which == 0 ? c->GetFirstTextColor() : row.which == 1 ? c->GetSecondTextColor() : c->GetBkColor();
      edit->setText(ColorText(now));
    }
    connect(button, &CVxColorButton::chosen, this, [this, edit, which = row.which](COLORREF color) {
      edit->setText(ColorText(color));
      CPowerDialCtrl* c = CPowerDialCtrl::Reach(m_control);
      if (!c) return;
      if (which == 0) c->SetFirstTextColor(color);
      else if (which == 1) c->SetSecondTextColor(color);
      else c->SetBkColor(color);
    });
  }
}

QLineEdit* CPowerDialColorPage::Edit(int id) const { return findChild<QLineEdit*>(QString::number(id)); }
CVxColorButton* CPowerDialColorPage::Button(int id) const { return findChild<CVxColorButton*>(QString::number(id)); }

// ---- the caption box's style and font pages ----

CUpsGenericCtrlStylePropPage::CUpsGenericCtrlStylePropPage(CVxControl*)
    : CVxPropertyPage(PowerDialString(202), 223, 85, "Microsoft Sans Serif", 9) {
  setObjectName("202");
  vxgui::CDialogUnits du(font());
  struct Box {
    const char* text;
    int id, x, y;
  };
  for (const Box& b : {Box{"Border", 219, 17, 15}, Box{"Flat", 224, 69, 15}, Box{"Client", 220, 17, 38},
                       Box{"Static", 221, 69, 38}, Box{"Modal frame", 222, 118, 38}}) {
    auto* box = new QCheckBox(tr(b.text), this);
    box->setObjectName(QString::number(b.id));
    box->setGeometry(du.Rect(b.x, b.y, b.id == 222 ? 60 : 45, 10));
  }
}

CUpsGenericCtrlFontPropPage::CUpsGenericCtrlFontPropPage(CVxControl*)
    : CVxPropertyPage(PowerDialString(207), 259, 106, "Microsoft Sans Serif", 9) {
  setObjectName("204");
  vxgui::CDialogUnits du(font());
  for (int i = 0; i < 2; ++i) {
    auto* group = new QGroupBox(i == 0 ? tr("FirstText") : tr("SecondText"), this);
    group->setObjectName(QString::number(235 + i));
    group->setGeometry(du.Rect(10 + i * 122, 12, 115, 80));
    auto* button = new QPushButton(tr("SetFont..."), this);
    button->setObjectName(QString::number(237 + i));
    button->setGeometry(du.Rect(35 + i * 122, 45, 65, 15));
  }
}
