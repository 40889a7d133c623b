#include "VxGUI/Exchange.h"

#include <QLineEdit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "VxGUI/Prompt.h"
#include "VxTranslate/VxTranslate.h"

namespace vxgui {
namespace {

std::string Trimmed(const QLineEdit* edit) { return edit ? edit->text().trimmed().toStdString() : std::string(); }

// The whole text as one decimal integer with an optional sign; a number too long
// for 64 bits saturates, so it still reads as an integer out of any int range.
bool ParseWhole(const std::string& text, long long& out) {
  size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size() || text.find_first_not_of("0123456789", i) != std::string::npos) return false;
  bool negative = text[0] == '-';
  errno = 0;
  out = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE) out = negative ? INT64_MIN : INT64_MAX;
  return true;
}

bool Refuse(QLineEdit* edit, const std::string& text) {
  MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION);
  if (edit) {
    edit->setFocus();
    edit->selectAll();
  }
  return false;
}

// The translated template with the bounds put in place of its two "%d"; the template
// itself is never a format.
std::string BetweenText(int lo, int hi) {
  std::string text = GetTranslateText("Please enter an integer between %d and %d.");
  for (int bound : {lo, hi}) {
    size_t at = text.find("%d");
    if (at == std::string::npos) break;
    text.replace(at, 2, std::to_string(bound));
  }
  return text;
}

}  // namespace

bool ExchangeInt(QLineEdit* edit, int& value, int lo, int hi) {
  long long v = 0;
  if (!ParseWhole(Trimmed(edit), v)) return Refuse(edit, GetTranslateText("Please enter an integer."));
  if (v < lo || v > hi) return Refuse(edit, BetweenText(lo, hi));
  value = static_cast<int>(v);
  return true;
}

bool ExchangeInt(QLineEdit* edit, int& value) {
  long long v = 0;
  if (!ParseWhole(Trimmed(edit), v) || v < INT32_MIN || v > INT32_MAX)
    return Refuse(edit, GetTranslateText("Please enter an integer."));
  value = static_cast<int>(v);
  return true;
}

bool ExchangeFloat(QLineEdit* edit, double& value) {
  std::string text = Trimmed(edit);
  // Decimal notation only: no hex floats, no "inf" or "nan".
  bool ok = !text.empty() && text.find_first_not_of("0123456789+-.eE") == std::string::npos;
  char* end = nullptr;
  errno = 0;
  double v = ok ? std::strtod(text.c_str(), &end) : 0.0;
  if (!ok || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v))
    return Refuse(edit, GetTranslateText("Please enter a number."));
  value = v;
  return true;
}

bool ExchangeFloat(QLineEdit* edit, float& value) {
  double v = 0;
  if (!ExchangeFloat(edit, v)) return false;
  if (std::fabs(v) > 3.402823466e38) return Refuse(edit, GetTranslateText("Please enter a number."));
  value = static_cast<float>(v);
  return true;
}

}  // namespace vxgui
