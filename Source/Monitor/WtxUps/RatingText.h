// The single-phase battery rating travels as a text; it is read without the locale,
// and a text that is no number reads as 0.
#pragma once

#include <charconv>
#include <cmath>
#include <cstring>

#include "VxData.h"

namespace WtxUps {

inline float ParseRating(const CVxkData& value) {
  const char* text = value.Get_string();
  if (!text) return 0.0f;
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '+') ++text;
  double v = 0;
  auto [ptr, ec] = std::from_chars(text, text + std::strlen(text), v);
  (void)ptr;
  return ec == std::errc() && std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

}  // namespace WtxUps
