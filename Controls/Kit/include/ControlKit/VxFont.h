// A font as the controls store it: the standard font object's record (character set,
// style, weight, size in 1/10000 pt, name). The name keeps its stored bytes; drawing
// resolves it to an installed family.
#pragma once

#include <QFont>
#include <cstdint>
#include <string>

struct tagVxFont {
  static constexpr uint8_t kItalic = 0x02;
  static constexpr uint8_t kUnderline = 0x04;
  static constexpr uint8_t kStrikeOut = 0x08;

  std::string name;
  int16_t charset = 0;  // ANSI
  uint8_t style = 0;
  int16_t weight = 400;
  int32_t size = 80000;  // 1/10000 pt

  static tagVxFont Make(std::string name, int points, int16_t weight) {
    tagVxFont f;
    f.name = std::move(name);
    f.weight = weight;
    f.size = points * 10000;
    return f;
  }
  // The font to draw with, at the screen's 96 dpi.
  QFont ToQFont() const;
  // The description of a font chosen in a dialog; the character set is kept.
  static tagVxFont FromQFont(const QFont& font, int16_t charset = 0);
  bool operator==(const tagVxFont&) const = default;
};

// The font object's record after its class id; false when `data` is cut short or not
// of version 1. `used` is how many bytes the record took.
bool ParseFontRecord(const uint8_t* data, size_t size, tagVxFont& font, size_t& used);
std::string FontRecord(const tagVxFont& font);
