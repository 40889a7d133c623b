// The stock font page: the fonts it shows, the controls it writes to, and the objects
// it leaves out.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <map>
#include <memory>

#include "ControlKit/StockFontPage.h"
#include "WattloreTesting/Screenshot.h"

namespace {

// A control with two font properties, as the caption boxes have.
class CFontLabel : public CVxControl, public IVxFontProperties {
 public:
  CFontLabel(tagVxFont first, tagVxFont second) {
    m_fonts["FirstTextFont"] = std::move(first);
    m_fonts["SecondTextFont"] = std::move(second);
  }
  std::vector<std::string> FontPropertyNames() const override { return {"FirstTextFont", "SecondTextFont"}; }
  bool GetFontProperty(const std::string& name, tagVxFont& font) const override {
    auto it = m_fonts.find(name);
    if (it == m_fonts.end()) return false;
    font = it->second;
    return true;
  }
  HRESULT PutFontProperty(const std::string& name, const tagVxFont& font) override {
    auto it = m_fonts.find(name);
    if (it == m_fonts.end()) return DISP_E_MEMBERNOTFOUND;
    it->second = font;
    return S_OK;
  }
  const tagVxFont& Font(const std::string& name) const { return m_fonts.at(name); }

 private:
  std::map<std::string, tagVxFont> m_fonts;
};

// An object edited on behalf of a control, naming it by its handle.
class CControlOwner : public CVxControl {
 public:
  explicit CControlOwner(int32_t handle) : m_handle(handle) {}
  const CVxDispMap& GetDispMap() const override {
    static const CVxDispMap map(&StockMap(), {DispProperty<CControlOwner, int32_t>(
                                                 9, "ControlPointer", VxKind::Long, &CControlOwner::GetControlPointer)});
    return map;
  }
  int32_t GetControlPointer() const { return m_handle; }

 private:
  int32_t m_handle;
};

const tagVxFont kTahoma = tagVxFont::Make("Tahoma", 9, 700);
const tagVxFont kArial = tagVxFont::Make("Arial", 12, 400);
const tagVxFont kSans = tagVxFont::Make("MS Sans Serif", 8, 400);

TEST(StockFontPage, ShowsTheFirstControlsFontsAndWritesToEveryControl) {
  enum Object { First, Second, OwnerOfSecond, OwnerOfNoControl, Plain };
  struct Case {
    const char* what;
    std::vector<Object> objects;
    bool destroySecond;  // after the page has opened
    const char* shown;   // the family shown first; null: nothing to edit
    bool firstWritten, secondWritten;
  };
  for (const Case& c : std::vector<Case>{
           {"two controls", {First, Second}, false, "Tahoma", true, true},
           {"a control named by its handle comes first", {OwnerOfSecond, First}, false, "Arial", true, true},
           {"a handle of no live control is left out", {OwnerOfNoControl, First}, false, "Tahoma", true, false},
           {"a control without fonts is left out", {Plain, Second}, false, "Arial", false, true},
           {"nothing to edit", {Plain, OwnerOfNoControl}, false, nullptr, false, false},
           {"a control destroyed after opening", {First, Second}, true, "Tahoma", true, false}}) {
    SCOPED_TRACE(c.what);
    CFontLabel first(kTahoma, kSans);
    auto second = std::make_unique<CFontLabel>(kArial, kSans);
    int32_t gone;
    {
      CVxControl destroyed;
      gone = destroyed.Handle();
    }
    CControlOwner ownerOfSecond(second->Handle()), ownerOfNoControl(gone);
    CVxControl plain;
    std::vector<CVxControl*> objects;
    for (Object o : c.objects)
      objects.push_back(o == First           ? static_cast<CVxControl*>(&first)
                        : o == Second        ? second.get()
                        : o == OwnerOfSecond ? &ownerOfSecond
                        : o == OwnerOfNoControl ? &ownerOfNoControl
                                             : &plain);
    CVxStockFontPage page(objects);
    if (!c.shown) {
      EXPECT_EQ(page.Property()->count(), 0);
      EXPECT_EQ(page.Family()->text(), "");
      page.Family()->setText("SimSun");
      emit page.Family()->textEdited("SimSun");
      EXPECT_FALSE(page.IsModified());
      EXPECT_TRUE(page.Apply());
      continue;
    }
    ASSERT_EQ(page.Property()->count(), 2);
    EXPECT_EQ(page.Property()->currentText(), "FirstTextFont");
    EXPECT_EQ(page.Family()->text(), c.shown);
    const bool bold = std::string(c.shown) == "Tahoma";
    EXPECT_EQ(page.Points()->value(), bold ? 9 : 12);
    EXPECT_EQ(page.Bold()->isChecked(), bold);
    page.Property()->setCurrentIndex(1);
    EXPECT_EQ(page.Family()->text(), "MS Sans Serif");
    EXPECT_EQ(page.Points()->value(), 8);

    // A new family and italics for the first font only.
    page.Property()->setCurrentIndex(0);
    page.Family()->setText("SimSun");
    emit page.Family()->textEdited("SimSun");
    page.Italic()->setChecked(true);
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(first.Font("FirstTextFont"), kTahoma) << "nothing before Apply";
    if (c.destroySecond) second.reset();
    EXPECT_TRUE(page.Apply());
    const tagVxFont shown = std::string(c.shown) == "Tahoma" ? kTahoma : kArial;
    tagVxFont written = shown;
    written.name = "SimSun";
    written.style = tagVxFont::kItalic;
    EXPECT_EQ(first.Font("FirstTextFont"), c.firstWritten ? written : kTahoma);
    if (second) {
      EXPECT_EQ(second->Font("FirstTextFont"), c.secondWritten ? written : kArial);
      EXPECT_EQ(second->Font("SecondTextFont"), kSans) << "an unchanged property is not written";
    }
    EXPECT_EQ(first.Font("SecondTextFont"), kSans) << "an unchanged property is not written";
  }
}

TEST(StockFontPage, Screenshot) {
  CFontLabel load(tagVxFont::Make("Tahoma", 9, 700), tagVxFont::Make("宋体", 11, 400));
  CFontLabel battery(tagVxFont::Make("Tahoma", 9, 700), tagVxFont::Make("Tahoma", 9, 700));
  std::vector<CVxPropertyPage*> pages{new CVxStockFontPage({&load, &battery})};
  auto* page = static_cast<CVxStockFontPage*>(pages.front());
  page->Property()->setCurrentIndex(1);
  CVxPropertyFrame frame("UpsGenericCtrl", std::move(pages));
  frame.show();
  EXPECT_EQ(page->Family()->text(), "宋体");
  EXPECT_TRUE(wtest::SaveScreenshot(frame, "stock-font-page"));
}

}  // namespace
