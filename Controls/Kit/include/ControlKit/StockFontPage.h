// The framework's stock font page, class id {0BE35200-8F91-11CE-9DE3-00AA004BB851}: the
// font properties of a control, chosen by name, edited and written back on Apply.
#pragma once

#include <QPointer>
#include <string>
#include <vector>

#include "ControlKit/PropertyFrame.h"
#include "ControlKit/VxControl.h"
#include "ControlKit/VxFont.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

inline constexpr const char* kStockFontPageClsid = "{0BE35200-8F91-11CE-9DE3-00AA004BB851}";

// What a control with font properties offers the page, by property name.
class IVxFontProperties {
 public:
  virtual ~IVxFontProperties() = default;
  virtual std::vector<std::string> FontPropertyNames() const = 0;
  virtual bool GetFontProperty(const std::string& name, tagVxFont& font) const = 0;
  virtual HRESULT PutFontProperty(const std::string& name, const tagVxFont& font) = 0;
};

class CVxStockFontPage : public CVxPropertyPage {
  Q_OBJECT

 public:
  // The page edits the font properties of each object that is an IVxFontProperties,
  // or of the live control its "ControlPointer" handle names; any other object, and a
  // handle of no live control, is left out. It shows the fonts of the first control it
  // edits and writes a change to every one of them still live.
  explicit CVxStockFontPage(CVxControl* control = nullptr);
  explicit CVxStockFontPage(const std::vector<CVxControl*>& objects);

  QComboBox* Property() const { return m_property; }
  QLineEdit* Family() const { return m_family; }
  QSpinBox* Points() const { return m_points; }
  QCheckBox* Bold() const { return m_bold; }
  QCheckBox* Italic() const { return m_italic; }
  QCheckBox* Underline() const { return m_underline; }
  QCheckBox* StrikeOut() const { return m_strike; }

  // Writes the edited font of every property that changed.
  bool Apply() override;

 private:
  static CVxControl* FontTarget(CVxControl* object);
  void Show(int index);
  void Edited();

  std::vector<QPointer<CVxControl>> m_controls;
  std::vector<std::string> m_names;
  std::vector<tagVxFont> m_fonts;  // as edited, per property
  std::vector<bool> m_changed;
  QComboBox* m_property;
  QLineEdit* m_family;
  QSpinBox* m_points;
  QCheckBox *m_bold, *m_italic, *m_underline, *m_strike;
  bool m_bShowing = false;
};
