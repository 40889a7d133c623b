// The "SelectColor..." button of the colour pages: the colour dialog, starting at
// black, without options; a chosen colour is announced, Cancel announces nothing.
#pragma once

#include <QPushButton>
#include <functional>
#include <optional>

#include "VxGUI/Color.h"

class CVxColorButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CVxColorButton(const QString& text, QWidget* parent = nullptr);

  // Opens the dialog (or asks the hook) and emits `chosen` on OK.
  void Choose();

  // Tests answer instead of the user; nullopt is Cancel.
  using ChooseHook = std::function<std::optional<COLORREF>()>;
  static void SetChooseHook(ChooseHook hook);

 signals:
  void chosen(COLORREF color);
};

// "RGB(r, g, b)" from the low, middle and high byte; `separator` is ", " or ",".
QString ColorText(COLORREF color, const char* separator = ", ");
