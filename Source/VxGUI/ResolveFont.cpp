#include "VxGUI/ResolveFont.h"

#include <fontconfig/fontconfig.h>

#include <QFontMetrics>

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace vxgui {
namespace {

const char* Replacement(const std::string& family) {
  static const std::unordered_map<std::string, const char*> kMap = {
      {"Times New Roman", "Liberation Serif"},
      {"宋体", "Noto Serif CJK SC"},
      {"SimSun", "Noto Serif CJK SC"},
      {"Tahoma", "DejaVu Sans"},
  };
  auto it = kMap.find(family);
  return it == kMap.end() ? nullptr : it->second;
}

std::string Match(const std::string& family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
  if (!pattern) return family;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string found = family;
  FcChar8* name = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
    found = reinterpret_cast<const char*>(name);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

std::string ResolveFontFamily(const std::string& family) {
  // Matching walks the font list; a dialog asks for the same few families again and again.
  static std::mutex lock;
  static std::unordered_map<std::string, std::string> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(family);
  if (it != cache.end()) return it->second;
  const char* wanted = Replacement(family);
  std::string resolved = Match(wanted ? wanted : family);
  cache.emplace(family, resolved);
  return resolved;
}

QFont ResolveFont(const std::string& family, int height, int weight) {
  QFont font;  // the application's font, so a font without a height keeps its size
  font.setFamily(QString::fromStdString(ResolveFontFamily(family)));
  if (height < 0) {
    font.setPixelSize(-height);
  } else if (height > 0) {
    // A positive height is the cell (ascent plus descent), as in LOGFONT.
    font.setPixelSize(height);
    int cell = QFontMetrics(font).height();
    if (cell > height) font.setPixelSize(std::max(1, height * height / cell));
  }
  if (weight > 0) font.setWeight(static_cast<QFont::Weight>(weight < 100 ? 100 : weight > 900 ? 900 : weight));
  return font;
}

}  // namespace vxgui
