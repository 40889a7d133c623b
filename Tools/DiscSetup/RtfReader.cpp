#include "RtfReader.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "DiscSupport.h"

namespace {

struct CharState {
  bool bold = false, italic = false, underline = false, strike = false;
  int halfPoints = 0;  // 0: the document's size
  int font = -1;
  int fg = 0, bg = 0;  // colour table indexes; 0 is "auto"
  bool operator==(const CharState&) const = default;
};

enum class Dest { Text, FontTable, ColorTable, Skip };

struct Group {
  CharState chr;
  Qt::Alignment align = Qt::AlignLeft;
  int uc = 1;
  Dest dest = Dest::Text;
};

struct Font {
  QString family;
  int charset = 1;  // 1: the document's code page
};

int CodePageOfCharset(int charset, int ansiCodePage) {
  switch (charset) {
    case 0: case 2: return 1252;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return ansiCodePage;
  }
}

bool IsSkippedDestination(const char* word) {
  static const char* const kSkipped[] = {
      "pict", "object", "info", "stylesheet", "header", "headerl", "headerr", "headerf",
      "footer", "footerl", "footerr", "footerf", "fldinst", "listtable", "listoverridetable",
      "revtbl", "rsidtbl", "xmlnstbl", "filetbl", "themedata", "colorschememapping",
      "latentstyles", "datastore", "generator", "footnote", "annotation", "nonshppict",
      "shppict", "pgdsctbl", "template", "bkmkstart", "bkmkend"};
  for (const char* s : kSkipped)
    if (std::strcmp(s, word) == 0) return true;
  return false;
}

class Parser {
 public:
  Parser(const QByteArray& data, QTextCursor& cursor)
      : p_(reinterpret_cast<const unsigned char*>(data.constData())), end_(p_ + data.size()), cursor_(cursor) {}

  void Run() {
    while (p_ < end_) {
      unsigned char c = *p_++;
      if (c == '{') {
        OpenGroup();
      } else if (c == '}') {
        if (!CloseGroup()) break;
      } else if (c == '\\') {
        ControlWord();
      } else if (c == '\r' || c == '\n') {
        continue;
      } else {
        Byte(c);
      }
    }
    Flush();
  }

 private:
  bool Ignoring() const { return overflow_ > 0 || cur_.dest == Dest::Skip; }

  void OpenGroup() {
    Flush();
    skip_ = 0;
    if (overflow_ > 0 || static_cast<int>(stack_.size()) >= CRtfReader::kMaxDepth) {
      ++overflow_;
      return;
    }
    stack_.push_back(cur_);
  }

  // False when the outermost group has closed: the document ends there.
  bool CloseGroup() {
    Flush();
    skip_ = 0;
    if (overflow_ > 0) {
      --overflow_;
      return true;
    }
    if (cur_.dest == Dest::FontTable) EndFontName();
    if (stack_.empty()) return false;
    cur_ = stack_.back();
    stack_.pop_back();
    return !stack_.empty();
  }

  void ControlWord() {
    if (p_ >= end_) return;
    unsigned char c = *p_;
    if (!IsLetter(c)) {
      ++p_;
      Symbol(c);
      return;
    }
    char word[33];
    size_t len = 0;
    while (p_ < end_ && IsLetter(*p_)) {
      if (len < sizeof word - 1) word[len++] = static_cast<char>(*p_);
      ++p_;
    }
    word[len] = 0;
    bool hasParam = false, negative = false;
    long long param = 0;
    if (p_ < end_ && *p_ == '-' && p_ + 1 < end_ && IsDigit(p_[1])) {
      negative = true;
      ++p_;
    }
    while (p_ < end_ && IsDigit(*p_)) {
      hasParam = true;
      if (param < 100000000000LL) param = param * 10 + (*p_ - '0');
      ++p_;
    }
    if (p_ < end_ && *p_ == ' ') ++p_;
    int value = static_cast<int>(std::clamp<long long>(negative ? -param : param, -2147483647LL, 2147483647LL));

    if (std::strcmp(word, "bin") == 0) {  // raw bytes follow: never read them as text
      Flush();
      p_ += std::min<long long>(std::max(value, 0), end_ - p_);
      return;
    }
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (Ignoring()) return;
    Word(word, hasParam, value);
  }

  void Symbol(unsigned char c) {
    if (skip_ > 0 && c != '\\' && c != '{' && c != '}' && c != '\'') {
      --skip_;
      return;
    }
    switch (c) {
      case '\\': case '{': case '}':
        Byte(c, true);
        return;
      case '\'': {
        if (end_ - p_ < 2) {  // cut by the end of the file
          p_ = end_;
          return;
        }
        int hi = p_ < end_ ? Hex(*p_) : -1;
        int lo = p_ + 1 < end_ ? Hex(p_[1]) : -1;
        if (hi < 0 || lo < 0) return;
        p_ += 2;
        Byte(static_cast<unsigned char>(hi * 16 + lo), true);
        return;
      }
      case '*':
        if (overflow_ == 0) {
          Flush();
          cur_.dest = Dest::Skip;
        }
        return;
      case '~': Unicode(0x00A0); return;
      case '_': Unicode(0x2011); return;
      case '\r': case '\n':
        if (skip_ == 0 && !Ignoring() && cur_.dest == Dest::Text) Paragraph();
        return;
      default:
        return;  // optional hyphen, index entries and the like
    }
  }

  void Word(const char* w, bool hasParam, int v) {
    auto is = [w](const char* name) { return std::strcmp(w, name) == 0; };
    bool on = !hasParam || v != 0;
    if (IsSkippedDestination(w)) {
      Flush();
      cur_.dest = Dest::Skip;
      return;
    }
    if (is("fonttbl")) { Flush(); cur_.dest = Dest::FontTable; return; }
    if (is("colortbl")) { Flush(); cur_.dest = Dest::ColorTable; return; }
    if (cur_.dest == Dest::FontTable) {
      if (is("f") && hasParam) {
        EndFontName();
        fontEntry_ = v;
        fonts_[v];
      } else if (is("fcharset") && fontEntry_ >= 0) {
        fonts_[fontEntry_].charset = v;
      }
      return;
    }
    if (cur_.dest == Dest::ColorTable) {
      int c = std::clamp(v, 0, 255);
      if (is("red")) { red_ = c; hasColor_ = true; }
      else if (is("green")) { green_ = c; hasColor_ = true; }
      else if (is("blue")) { blue_ = c; hasColor_ = true; }
      return;
    }
    CharState& chr = cur_.chr;
    if (is("ansicpg")) { if (v > 0 && v < 65536) ansiCodePage_ = v; }
    else if (is("deff")) deff_ = chr.font = v;
    else if (is("uc")) cur_.uc = std::clamp(v, 0, 16);
    else if (is("u") && hasParam) { Unicode(static_cast<char16_t>(v < 0 ? v + 65536 : v)); skip_ = cur_.uc; }
    else if (is("b")) chr.bold = on;
    else if (is("i")) chr.italic = on;
    else if (is("ul") || is("uld") || is("uldb") || is("ulw")) chr.underline = on;
    else if (is("ulnone")) chr.underline = false;
    else if (is("strike") || is("striked")) chr.strike = on;
    else if (is("fs")) chr.halfPoints = hasParam ? std::clamp(v, 0, 1000) : 0;
    else if (is("f") && hasParam) chr.font = v;
    else if (is("cf")) chr.fg = std::max(v, 0);
    else if (is("cb") || is("highlight")) chr.bg = std::max(v, 0);
    else if (is("plain")) { chr = CharState(); chr.font = deff_; }
    else if (is("pard")) cur_.align = Qt::AlignLeft;
    else if (is("ql")) cur_.align = Qt::AlignLeft;
    else if (is("qc")) cur_.align = Qt::AlignHCenter;
    else if (is("qr")) cur_.align = Qt::AlignRight;
    else if (is("qj")) cur_.align = Qt::AlignJustify;
    else if (is("par") || is("row") || is("page") || is("sect")) Paragraph();
    else if (is("line")) Unicode(0x2028);
    else if (is("tab") || is("cell")) Unicode('\t');
    else if (is("lquote")) Unicode(0x2018);
    else if (is("rquote")) Unicode(0x2019);
    else if (is("ldblquote")) Unicode(0x201C);
    else if (is("rdblquote")) Unicode(0x201D);
    else if (is("emdash")) Unicode(0x2014);
    else if (is("endash")) Unicode(0x2013);
    else if (is("bullet")) Unicode(0x2022);
  }

  // A byte of text in the current code page.
  void Byte(unsigned char c, bool escaped = false) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (Ignoring()) return;
    if (cur_.dest == Dest::FontTable) {
      if (c == ';' && !escaped) EndFontName();
      else fontName_.append(static_cast<char>(c));
      return;
    }
    if (cur_.dest == Dest::ColorTable) {
      if (c == ';' && !escaped) {
        colors_.push_back(hasColor_ ? QColor(red_, green_, blue_) : QColor());
        red_ = green_ = blue_ = 0;
        hasColor_ = false;
      }
      return;
    }
    if (c < 0x20 && c != '\t' && !escaped) return;
    Track();
    int cp = CodePage();
    if (!bytes_.isEmpty() && cp != bytesCodePage_) FlushBytes();
    bytesCodePage_ = cp;
    bytes_.append(static_cast<char>(c));
  }

  void Unicode(char16_t u) {
    if (Ignoring() || cur_.dest != Dest::Text) return;
    Track();
    FlushBytes();
    text_.append(QChar(u));
  }

  void Paragraph() {
    Flush();
    cursor_.mergeBlockFormat(BlockFormat());
    cursor_.insertBlock();
  }

  // Text runs share one format; a change of format or code page ends the run.
  void Track() {
    if ((!bytes_.isEmpty() || !text_.isEmpty()) && !(cur_.chr == runState_)) Flush();
    runState_ = cur_.chr;
  }

  void FlushBytes() {
    if (bytes_.isEmpty()) return;
    text_ += discsetup::DecodeCodePage(bytes_, bytesCodePage_);
    bytes_.clear();
  }

  void Flush() {
    FlushBytes();
    if (text_.isEmpty()) return;
    cursor_.mergeBlockFormat(BlockFormat());
    cursor_.insertText(text_, CharFormat(runState_));
    text_.clear();
  }

  void EndFontName() {
    if (fontEntry_ >= 0 && !fontName_.isEmpty()) {
      Font& f = fonts_[fontEntry_];
      f.family = discsetup::DecodeCodePage(fontName_, CodePageOfCharset(f.charset, ansiCodePage_)).trimmed();
    }
    fontName_.clear();
  }

  int CodePage() const {
    auto it = fonts_.find(cur_.chr.font);
    return CodePageOfCharset(it == fonts_.end() ? 1 : it->second.charset, ansiCodePage_);
  }

  QTextBlockFormat BlockFormat() const {
    QTextBlockFormat f;
    f.setAlignment(cur_.align);
    return f;
  }

  QTextCharFormat CharFormat(const CharState& s) const {
    QTextCharFormat f;
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strike);
    if (s.halfPoints > 0) f.setFontPointSize(std::max(s.halfPoints, 2) / 2.0);
    auto font = fonts_.find(s.font);
    if (font != fonts_.end() && !font->second.family.isEmpty()) f.setFontFamilies({font->second.family});
    if (s.fg > 0 && s.fg < static_cast<int>(colors_.size()) && colors_[s.fg].isValid())
      f.setForeground(colors_[s.fg]);
    if (s.bg > 0 && s.bg < static_cast<int>(colors_.size()) && colors_[s.bg].isValid())
      f.setBackground(colors_[s.bg]);
    return f;
  }

  static bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
  static int Hex(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  const unsigned char* p_;
  const unsigned char* end_;
  QTextCursor& cursor_;
  std::vector<Group> stack_;
  Group cur_;
  int overflow_ = 0;  // levels opened beyond the depth limit
  int skip_ = 0;      // characters still to skip after \u
  int ansiCodePage_ = 1252;
  int deff_ = 0;
  std::map<int, Font> fonts_;
  int fontEntry_ = -1;
  QByteArray fontName_;
  std::vector<QColor> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool hasColor_ = false;
  CharState runState_;
  QByteArray bytes_;
  int bytesCodePage_ = 1252;
  QString text_;
};

}  // namespace

void CRtfReader::Read(const QByteArray& data, QTextDocument* doc) {
  doc->clear();
  QByteArray bytes = data.left(kMaxBytes);
  QTextCursor cursor(doc);
  if (!bytes.startsWith("{\\rtf")) {
    cursor.insertText(discsetup::DecodeText(bytes));
    return;
  }
  Parser(bytes, cursor).Run();
}
