#include "VxGUI/Edition.h"

#include <QDesktopServices>
#include <QUrl>

#include "VxPlatform/Profile.h"
#include "VxTranslate/VxTranslate.h"

namespace vxgui {
namespace {
std::string Tr(const std::string& text) { return text.empty() ? text : GetTranslateText(text.c_str()); }
}  // namespace

EditionInfo ReadEdition(const std::string& iniFile) {
  auto read = [&](const char* key) { return Tr(vxp::ini::ReadString(iniFile, "EDITION", key, "")); };
  EditionInfo e;
  e.version = read("version");
  e.companyName = read("COMPANY_NAME");
  e.companyLogo = read("COMPANY_LOGO");
  e.companyEmail = read("COMPANY_EMAIL");
  e.companyEmailUrl = vxp::ini::ReadInt(iniFile, "EDITION", "COMPANY_EMAIL_URL", 1);
  e.companyHttp = read("COMPANY_HTTP");
  e.copyright = read("Copyright");
  return e;
}

std::string SafeLinkTarget(const std::string& target) {
  QString t = QString::fromStdString(target).trimmed();
  if (t.isEmpty()) return {};
  QUrl url(t, QUrl::StrictMode);
  QString scheme = url.scheme().toLower();
  if (url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty()) return t.toStdString();
  if (url.isValid() && scheme == "mailto") return t.toStdString();
  // A bare address such as "support@orvane.example".
  if (scheme.isEmpty() && t.contains('@') && !t.contains(' ') && !t.contains(':') && !t.contains('/'))
    return "mailto:" + t.toStdString();
  // A host without a scheme ("www.orvane.example") is taken as a web address.
  if (scheme.isEmpty() && !t.contains(' ') && !t.contains('@') && t.contains('.')) {
    QUrl web("http://" + t, QUrl::StrictMode);
    if (web.isValid() && !web.host().isEmpty()) return web.toString().toStdString();
  }
  return {};
}

CLinkLabel::CLinkLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  connect(this, &QLabel::linkActivated, this, [this](const QString&) {
    if (!m_strTarget.empty()) QDesktopServices::openUrl(QUrl(QString::fromStdString(m_strTarget)));
  });
}

void CLinkLabel::SetLink(const std::string& text, const std::string& target) {
  m_strTarget = SafeLinkTarget(target);
  if (m_strTarget.empty()) {
    setTextFormat(Qt::PlainText);
    setText(QString::fromStdString(text));
    setCursor(Qt::ArrowCursor);
    return;
  }
  setTextFormat(Qt::RichText);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setText(QString("<a href=\"#\">%1</a>").arg(QString::fromStdString(text).toHtmlEscaped()));
  setToolTip(QString::fromStdString(m_strTarget));
  setCursor(Qt::PointingHandCursor);
}

}  // namespace vxgui
