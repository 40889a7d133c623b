// Data exchange for number fields: what the dialogs' whole-number fields accept and
// the message they give for a value out of range.
#pragma once

#include <string>

class QLineEdit;

namespace vxgui {

// The field takes digits only.
void SetDigitsOnly(QLineEdit* edit);
// The field's whole number when it lies in [min, max]; else the platform's message
// ("Please enter an integer between min and max."), the field gets the focus and its
// text selected, and the result is false.
bool ExchangeInt(QLineEdit* edit, long long min, long long max, long long& value);
// The message of an out-of-range whole number.
std::string IntegerRangeMessage(long long min, long long max);

}  // namespace vxgui
