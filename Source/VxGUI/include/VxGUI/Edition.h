// The [EDITION] section of a program's settings file, shown by the about boxes, and
// the link label they show its web and mail addresses with.
#pragma once

#include <QLabel>
#include <string>

namespace vxgui {

// The copyright notice the about boxes show (a translation key).
inline constexpr const char* kCopyrightWarning =
    "Warning: this computer program is protected by copyright law and international treaties. "
    "Unauthorized reproduction or distribution of this program, or any portion of it, may result in "
    "severe civil and criminal penalties.";

// Every text is passed through the translation; a missing key is empty.
struct EditionInfo {
  std::string version;
  std::string companyName;
  std::string companyLogo;
  std::string companyEmail;
  int companyEmailUrl = 1;  // COMPANY_EMAIL_URL: the e-mail line is a link unless 0
  std::string companyHttp;
  std::string copyright;
};
EditionInfo ReadEdition(const std::string& iniFile);

// A link target a settings file may name: http, https and mailto only. A bare mail
// address becomes a mailto link; anything else gives an empty text.
std::string SafeLinkTarget(const std::string& target);

// A label that opens its target in the desktop's browser or mail program. A target
// that SafeLinkTarget refuses leaves the text as plain text.
class CLinkLabel : public QLabel {
 public:
  explicit CLinkLabel(QWidget* parent = nullptr);
  void SetLink(const std::string& text, const std::string& target);
  const std::string& Target() const { return m_strTarget; }

 private:
  std::string m_strTarget;
};

}  // namespace vxgui
