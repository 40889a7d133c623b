// Texts, fonts and property bags of the property exchange; live-control handles.
#include <gtest/gtest.h>

#include "ControlKit/VxOleControl.h"
#include "SavedBytes.h"

namespace {

// A caption, a 32-bit number stored as "Alginment", a font.
class CTextControl : public CVxOleControl {
 public:
  std::string text = "Legend";
  int32_t alignment = 1;
  tagVxFont font = Default();
  static tagVxFont Default() { return tagVxFont::Make("Tahoma", 8, 400); }
  void DoPropExchange(CVxPropExchange& px) override {
    px.PX_String("LegendText", text, "Legend");
    px.PX_Long("Alginment", alignment, 1);
    px.PX_Font("LegendFont", font, Default());
  }
};

constexpr size_t kHead = 16;  // version, extent, stock mask

TEST(Exchange, CountedTextsOfEveryLengthForm) {
  struct Case {
    size_t length;
    std::vector<BYTE> prefix;
  };
  for (const Case& c : std::vector<Case>{{0, {0x00}},
                                         {254, {0xFE}},
                                         {255, {0xFF, 0xFF, 0x00}},
                                         {65534, {0xFF, 0xFE, 0xFF}},
                                         {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
                                         {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}}) {
    CTextControl c1;
    c1.text = std::string(c.length, 'x');
    const std::vector<BYTE> bytes = SavedBytes(c1);
    ASSERT_GE(bytes.size(), kHead + c.prefix.size() + c.length);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + kHead, bytes.begin() + kHead + c.prefix.size()), c.prefix)
        << c.length;
    CTextControl back;
    CArchive ar(bytes.data(), bytes.size());
    ASSERT_TRUE(back.LoadStream(ar)) << c.length;
    EXPECT_EQ(back.text, c1.text) << c.length;
    // Cut inside the text: refused, nothing taken.
    const size_t cut = kHead + c.prefix.size() + c.length / 2;
    CTextControl part;
    CArchive short_(bytes.data(), cut);
    EXPECT_FALSE(part.LoadStream(short_)) << c.length;
    EXPECT_EQ(part.text, "Legend") << c.length;
  }
}

// Version, extent 3281 x 370, mask 0, "In vol 1", alignment 0, Tahoma 8 pt weight 400.
const std::vector<BYTE> kLegend = {
    0x00, 0x00, 0x01, 0x00, 0xD1, 0x0C, 0x00, 0x00, 0x72, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x08, 'I',  'n',  ' ',  'v',  'o',  'l',  ' ',  '1',  0x00, 0x00, 0x00, 0x00,
    0x00, 0x03, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11, 0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51,
    0x01, 0x00, 0x00, 0x00, 0x90, 0x01, 0x80, 0x38, 0x01, 0x00, 0x06, 'T',  'a',  'h',  'o',  'm',  'a'};

TEST(Exchange, FontRecordsLoadAndSaveByteForByte) {
  CTextControl c;
  CArchive ar(kLegend.data(), kLegend.size());
  ASSERT_TRUE(c.LoadStream(ar));
  EXPECT_EQ(c.text, "In vol 1");
  EXPECT_EQ(c.alignment, 0);
  EXPECT_EQ(c.font, CTextControl::Default());
  EXPECT_EQ(SavedBytes(c), kLegend);

  struct Case {
    const char* what;
    tagVxFont font;
  };
  tagVxFont styled = tagVxFont::Make("\xCB\xCE\xCC\xE5", 9, 700);  // a name in another code page, as stored
  styled.style = tagVxFont::kItalic | tagVxFont::kUnderline | tagVxFont::kStrikeOut;
  styled.charset = 134;
  styled.size = 90500;
  for (const Case& f : std::vector<Case>{{"styled", styled}, {"no name", tagVxFont::Make("", 12, 400)}}) {
    CTextControl out;
    out.font = f.font;
    const std::vector<BYTE> bytes = SavedBytes(out);
    CTextControl back;
    CArchive in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.LoadStream(in)) << f.what;
    EXPECT_EQ(back.font, f.font) << f.what;
  }
  const QFont q = styled.ToQFont();
  EXPECT_TRUE(q.italic() && q.underline() && q.strikeOut());
  EXPECT_EQ(q.weight(), 700);
}

TEST(Exchange, NoStoredFontGivesTheDefault) {
  std::vector<BYTE> bytes(kLegend.begin(), kLegend.begin() + 29);
  bytes.push_back(0xFF);
  CTextControl c;
  c.font = tagVxFont::Make("Arial", 20, 700);
  CArchive ar(bytes.data(), bytes.size());
  ASSERT_TRUE(c.LoadStream(ar));
  EXPECT_EQ(c.font, CTextControl::Default());
}

TEST(Exchange, EveryCutOrUnsoundStreamIsRefused) {
  std::vector<std::pair<std::string, std::vector<BYTE>>> bad;
  for (size_t n = 0; n < kLegend.size(); ++n)
    bad.push_back({"cut at " + std::to_string(n), {kLegend.begin(), kLegend.begin() + n}});
  auto clsid = kLegend;
  clsid[31] ^= 1;
  bad.push_back({"another object's class id", clsid});
  auto tag = kLegend;
  tag[29] = 0x01;
  bad.push_back({"neither font nor none", tag});
  auto version = kLegend;
  version[46] = 2;
  bad.push_back({"a font record of version 2", version});
  auto name = kLegend;
  name[56] = 0xFF;
  bad.push_back({"a name longer than the data", name});
  auto text = kLegend;
  text[16] = 0xFF;
  text[17] = 0xF0;
  text[18] = 0xFF;
  bad.push_back({"a text longer than the data", text});
  for (const auto& [what, bytes] : bad) {
    CTextControl c;
    CArchive ar(bytes.data(), bytes.size());
    EXPECT_FALSE(c.LoadStream(ar)) << what;
    EXPECT_EQ(c.text, "Legend") << what;
    EXPECT_EQ(c.alignment, 1) << what;
    EXPECT_EQ(c.font, CTextControl::Default()) << what;
  }
}

TEST(Exchange, PropertyBagsByTheStoredNames) {
  CTextControl c;
  c.text = "Out load";
  c.alignment = 2;
  c.font = tagVxFont::Make("Tahoma", 9, 700);
  CVxPropertyBag bag;
  c.SavePropertyBag(bag);
  EXPECT_EQ(bag.values.at("Alginment"), CVxValue::Long(2));
  EXPECT_EQ(bag.values.count("Alignment"), 0u);
  CTextControl back;
  back.LoadPropertyBag(bag);
  EXPECT_EQ(back.text, "Out load");
  EXPECT_EQ(back.alignment, 2);
  EXPECT_EQ(back.font, c.font);

  struct Case {
    const char* what;
    std::map<std::string, CVxValue> values;
    int32_t alignment;
  };
  for (const Case& k : std::vector<Case>{{"the stored name", {{"Alginment", CVxValue::Long(0)}}, 0},
                                         {"the property's name", {{"Alignment", CVxValue::Long(0)}}, 1},
                                         {"a number as text", {{"Alginment", CVxValue::Text("0")}}, 1},
                                         {"a short", {{"Alginment", CVxValue::Short(2)}}, 2}}) {
    CTextControl l;
    l.alignment = 2;
    CVxPropertyBag b{k.values};
    l.LoadPropertyBag(b);
    EXPECT_EQ(l.alignment, k.alignment) << k.what;
    EXPECT_EQ(l.text, "Legend") << k.what << ": a missing name gives the default";
  }
}

TEST(Exchange, HandlesOfLiveControlsOnly) {
  auto a = std::make_unique<CTextControl>();
  auto b = std::make_unique<CTextControl>();
  const int32_t ha = a->Handle(), hb = b->Handle();
  EXPECT_NE(ha, hb);
  EXPECT_EQ(CVxControl::FromHandle(ha), a.get());
  EXPECT_EQ(CVxControl::FromHandle(hb), b.get());
  a.reset();
  EXPECT_EQ(CVxControl::FromHandle(ha), nullptr);
  auto c = std::make_unique<CTextControl>();
  EXPECT_NE(c->Handle(), ha) << "never reused";
  EXPECT_EQ(CVxControl::FromHandle(0), nullptr);
}

}  // namespace
