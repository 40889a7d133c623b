// Reading numbers out of dialog fields the way the platform's data exchange did: a
// value that does not read shows the standard message, takes the focus back to its
// field, and the caller keeps the dialog open.
#pragma once

class QLineEdit;

namespace vxgui {

// A whole number, blanks around it allowed. False (value unchanged) after the box
// "Please enter an integer." or "Please enter an integer between <lo> and <hi>.".
bool ExchangeInt(QLineEdit* edit, int& value, int lo, int hi);
// Any int.
bool ExchangeInt(QLineEdit* edit, int& value);
// A finite decimal number; else "Please enter a number.".
bool ExchangeFloat(QLineEdit* edit, double& value);
bool ExchangeFloat(QLineEdit* edit, float& value);

}  // namespace vxgui
