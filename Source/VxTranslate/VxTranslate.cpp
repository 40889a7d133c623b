#include "VxTranslate/VxTranslate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "VxPlatform/ProgramFolder.h"

namespace {

constexpr size_t kMaxField = 1023;            // bytes of a converted field
constexpr size_t kMaxFile = 64u * 1024 * 1024;  // a language file is far smaller

struct Table {
  std::shared_mutex lock;
  // Node-based, so a translation's text stays put while other entries are added.
  std::unordered_map<std::string, std::string> map;
};

Table& T() {
  static Table* t = new Table;  // never destroyed: texts may be shown from static destructors
  return *t;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A field of a UTF-16 file; an unpaired surrogate cannot be shown and ends the field.
std::string FieldFromUtf16(const std::u16string_view units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      break;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Length of the well-formed UTF-8 sequence at the start of `s`, 0 when there is none.
size_t SequenceLength(std::string_view s) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  auto cont = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  unsigned char c = b(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0)) return 0;  // overlong, surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90)) return 0;  // overlong, past U+10FFFF
    return 4;
  }
  return 0;
}

// A field of a UTF-8 file; a malformed sequence cannot be shown and ends the field.
std::string FieldFromUtf8(std::string_view bytes) {
  size_t good = 0;
  while (good < bytes.size()) {
    size_t n = SequenceLength(bytes.substr(good));
    if (n == 0) break;
    good += n;
  }
  return std::string(bytes.substr(0, good));
}

// A field longer than the limit after conversion becomes empty; "\|" becomes "|".
std::string Finish(std::string field) {
  if (field.size() > kMaxField) return {};
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size() && field[i + 1] == '|') continue;
    out += field[i];
  }
  return out;
}

template <typename Unit, typename Convert>
std::vector<std::pair<std::string, std::string>> Scan(std::basic_string_view<Unit> text, Convert convert) {
  std::vector<std::pair<std::string, std::string>> pairs;
  bool inField = false, haveSource = false;
  size_t start = 0;
  std::string source;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == Unit('\\') && i + 1 < text.size() && text[i + 1] == Unit('|')) {
      ++i;  // an escaped bar neither opens nor closes a field
      continue;
    }
    if (text[i] != Unit('|')) continue;
    if (!inField) {
      inField = true;
      start = i + 1;
      continue;
    }
    inField = false;
    std::basic_string_view<Unit> raw = text.substr(start, i - start);
    std::string field = Finish(convert(raw));
    if (!haveSource) {
      source = std::move(field);
      haveSource = true;
      continue;
    }
    haveSource = false;
    // A translation that came out empty from a non-empty field (too long, or nothing in
    // it could be shown) would hide the text: the source stays as it is.
    bool lost = field.empty() && !raw.empty();
    if (!source.empty() && !lost) pairs.emplace_back(std::move(source), std::move(field));
  }
  return pairs;
}

bool ReadFile(const std::string& path, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kMaxFile;
  out.clear();
  char buf[65536];
  while (ok) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > kMaxFile) ok = false;
  }
  close(fd);
  return ok;
}

}  // namespace

namespace vxtranslate {

std::vector<std::pair<std::string, std::string>> ParseLanguageFile(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string units((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                       (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    return Scan<char16_t>(units, FieldFromUtf16);
  }
  return Scan<char>(bytes, FieldFromUtf8);
}

}  // namespace vxtranslate

int SetLocalLang(const char* language, int /*unused*/) {
  if (!language) return 0;
  if (!*language) return 1;
  // The name comes from a settings file: it names a file in the program folder only.
  if (std::strchr(language, '/') || std::strchr(language, '\\')) return 0;
  std::string bytes;
  if (!ReadFile(vxp::ProgramFolder() + language + ".lng", bytes)) return 0;
  auto pairs = vxtranslate::ParseLanguageFile(bytes);
  Table& t = T();
  std::unique_lock<std::shared_mutex> guard(t.lock);
  for (auto& [source, translation] : pairs) t.map[source] = std::move(translation);
  return 1;
}

const char* GetTranslateText(const char* text) {
  if (!text || !*text) return "";
  Table& t = T();
  std::shared_lock<std::shared_mutex> guard(t.lock);
  auto it = t.map.find(text);
  return it == t.map.end() ? text : it->second.c_str();
}
