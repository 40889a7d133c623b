#include "ControlKit/StockFontPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "VxGUI/DialogUnits.h"

CVxStockFontPage::CVxStockFontPage(CVxControl* control)
    : CVxStockFontPage(control ? std::vector<CVxControl*>{control} : std::vector<CVxControl*>{}) {}

CVxStockFontPage::CVxStockFontPage(const std::vector<CVxControl*>& objects)
    : CVxPropertyPage(tr("Fonts"), 250, 110) {
  for (CVxControl* object : objects)
    if (CVxControl* target = FontTarget(object)) m_controls.emplace_back(target);
  vxgui::CDialogUnits du(font());
  AddStatic(-1, tr("Property Name:"), 7, 7, 70, 10);
  m_property = new QComboBox(this);
  m_property->setGeometry(du.Rect(80, 5, 110, 13));
  AddStatic(-1, tr("Font:"), 7, 27, 70, 10);
  m_family = new QLineEdit(this);
  m_family->setGeometry(du.Rect(80, 25, 110, 13));
  AddStatic(-1, tr("Size:"), 7, 47, 70, 10);
  m_points = new QSpinBox(this);
  m_points->setRange(1, 1638);
  m_points->setGeometry(du.Rect(80, 45, 40, 13));
  int y = 65;
  for (QCheckBox** box : {&m_bold, &m_italic, &m_underline, &m_strike}) {
    const char* text = box == &m_bold ? "Bold" : box == &m_italic ? "Italic" : box == &m_underline ? "Underline" : "Strikeout";
    *box = new QCheckBox(tr(text), this);
    (*box)->setGeometry(du.Rect(box == &m_bold || box == &m_underline ? 80 : 140, y, 55, 12));
    if (box == &m_italic) y += 15;
    connect(*box, &QCheckBox::toggled, this, &CVxStockFontPage::Edited);
  }
  connect(m_family, &QLineEdit::textEdited, this, &CVxStockFontPage::Edited);
  connect(m_points, &QSpinBox::valueChanged, this, &CVxStockFontPage::Edited);

  if (!m_controls.empty()) {
    const auto* target = dynamic_cast<const IVxFontProperties*>(m_controls.front().data());
    m_names = target->FontPropertyNames();
    for (const std::string& name : m_names) {
      tagVxFont f;
      target->GetFontProperty(name, f);
      m_fonts.push_back(f);
      m_property->addItem(QString::fromStdString(name));
    }
    m_changed.assign(m_names.size(), false);
  }
  connect(m_property, &QComboBox::currentIndexChanged, this, &CVxStockFontPage::Show);
  Show(m_property->currentIndex());
}

CVxControl* CVxStockFontPage::FontTarget(CVxControl* object) {
  if (!object || dynamic_cast<IVxFontProperties*>(object)) return object;
  // An object edited for a control names it by handle, never by address.
  const tagDispEntry* e = object->GetDispMap().Find(std::string("ControlPointer"));
  CVxValue handle;
  if (!e || object->GetProperty(e->dispid, handle) != S_OK || handle.kind != VxKind::Long) return nullptr;
  CVxControl* control = CVxControl::FromHandle(int32_t(handle.num));
  return dynamic_cast<IVxFontProperties*>(control) ? control : nullptr;
}

void CVxStockFontPage::Show(int index) {
  if (index < 0 || size_t(index) >= m_fonts.size()) return;
  const tagVxFont& f = m_fonts[index];
  m_bShowing = true;
  m_family->setText(QString::fromStdString(f.name));
  m_points->setValue(int((f.size + 5000) / 10000));
  m_bold->setChecked(f.weight >= 600);
  m_italic->setChecked(f.style & tagVxFont::kItalic);
  m_underline->setChecked(f.style & tagVxFont::kUnderline);
  m_strike->setChecked(f.style & tagVxFont::kStrikeOut);
  m_bShowing = false;
}

void CVxStockFontPage::Edited() {
  const int index = m_property->currentIndex();
  if (m_bShowing || index < 0 || size_t(index) >= m_fonts.size()) return;
  tagVxFont& f = m_fonts[index];
  f.name = m_family->text().toStdString();
  if (int((f.size + 5000) / 10000) != m_points->value()) f.size = m_points->value() * 10000;
  if ((f.weight >= 600) != m_bold->isChecked()) f.weight = m_bold->isChecked() ? 700 : 400;
  f.style = uint8_t((m_italic->isChecked() ? tagVxFont::kItalic : 0) |
                    (m_underline->isChecked() ? tagVxFont::kUnderline : 0) |
                    (m_strike->isChecked() ? tagVxFont::kStrikeOut : 0));
  m_changed[index] = true;
  SetModifiedFlag(true);
}

bool CVxStockFontPage::Apply() {
  for (size_t i = 0; i < m_names.size(); ++i) {
    if (!m_changed[i]) continue;
    // A control destroyed since the page opened is skipped; one without the
    // property refuses it.
    for (const QPointer<CVxControl>& control : m_controls)
      if (auto* target = dynamic_cast<IVxFontProperties*>(control.data())) target->PutFontProperty(m_names[i], m_fonts[i]);
    m_changed[i] = false;
  }
  return true;
}
