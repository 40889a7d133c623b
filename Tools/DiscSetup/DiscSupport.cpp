#include "DiscSupport.h"

#include <iconv.h>

#include <QMessageBox>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>

namespace discsetup {
namespace {

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

bool IEquals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Length of the valid UTF-8 prefix of `s`; `cutAtEnd` tells whether it stops at a
// sequence cut by the end of `s`.
size_t ValidUtf8(const QByteArray& s, bool& cutAtEnd) {
  cutAtEnd = false;
  const auto* p = reinterpret_cast<const unsigned char*>(s.constData());
  size_t n = static_cast<size_t>(s.size()), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    size_t len;
    unsigned cp;
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return i;
    size_t j = 1;
    for (; j < len && i + j < n; ++j) {
      if ((p[i + j] & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (p[i + j] & 0x3F);
    }
    if (j < len) {
      cutAtEnd = true;
      return i;
    }
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return i;
    i += len;
  }
  return n;
}

// iconv from `charset` to UTF-8. Bytes that do not decode become U+FFFD; a sequence cut
// at the end is dropped.
QString Iconv(const QByteArray& bytes, const char* charset) {
  iconv_t cd = iconv_open("UTF-8", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes);
  std::string out;
  char buf[4096];
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = static_cast<size_t>(bytes.size());
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) break;  // cut at the end
    out += "\xEF\xBF\xBD";       // EILSEQ: skip one byte
    ++in;
    --inLeft;
  }
  iconv_close(cd);
  return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace

void MessageBox(QWidget* owner, const QString& text, const QString& caption) {
  if (Handler()) {
    Handler()(owner, text, caption);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
  box.exec();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler old = std::move(Handler());
  Handler() = std::move(handler);
  return old;
}

std::string FindFileNoCase(const std::string& folder, const std::string& relative) {
  namespace fs = std::filesystem;
  std::string exact = folder + relative;
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  fs::path at(folder.empty() ? "." : folder);
  for (const fs::path& part : fs::path(relative)) {
    if (part.empty() || part == "." || part == "..") {
      at /= part;
      continue;
    }
    fs::path next = at / part;
    if (!fs::exists(next, ec)) {
      bool found = false;
      for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
        if (IEquals(it->path().filename().string(), part.string())) {
          next = it->path();
          found = true;
          break;
        }
      }
      if (!found) return exact;
    }
    at = next;
  }
  return at.string();
}

QString DecodeText(const QByteArray& raw) {
  QByteArray bytes = raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0'));
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  bool cut = false;
  size_t valid = ValidUtf8(bytes, cut);
  if (valid == static_cast<size_t>(bytes.size()) || cut)
    return QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(valid));
  return Iconv(bytes, "GB18030");
}

QString DecodeCodePage(const QByteArray& bytes, int codePage) {
  if (codePage == 936 || codePage == 54936) return Iconv(bytes, "GB18030");
  if (codePage == 65001) return QString::fromUtf8(bytes);
  static std::mutex lock;
  static std::map<int, bool> known;
  std::string name = "CP" + std::to_string(codePage);
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = known.find(codePage);
    if (it == known.end()) {
      iconv_t cd = iconv_open("UTF-8", name.c_str());
      bool ok = cd != reinterpret_cast<iconv_t>(-1);
      if (ok) iconv_close(cd);
      it = known.emplace(codePage, ok).first;
    }
    if (!it->second) name = "CP1252";
  }
  return Iconv(bytes, name.c_str());
}

}  // namespace discsetup
