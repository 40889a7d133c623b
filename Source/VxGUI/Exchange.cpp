#include "VxGUI/Exchange.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <charconv>

#include "VxGUI/Prompt.h"
#include "VxTranslate/VxTranslate.h"

namespace vxgui {

void SetDigitsOnly(QLineEdit* edit) {
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
}

std::string IntegerRangeMessage(long long min, long long max) {
  std::string text = GetTranslateText("Please enter an integer between %d and %d.");
  std::string out;
  const std::string values[2] = {std::to_string(min), std::to_string(max)};
  int next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (next < 2 && text.compare(i, 2, "%d") == 0) {
      out += values[next++];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ExchangeInt(QLineEdit* edit, long long min, long long max, long long& value) {
  std::string text = edit->text().trimmed().toStdString();
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < min || v > max) {
    MessageBox(IntegerRangeMessage(min, max), nullptr, MB_OK | MB_ICONEXCLAMATION);
    edit->setFocus();
    edit->selectAll();
    return false;
  }
  value = v;
  return true;
}

}  // namespace vxgui
