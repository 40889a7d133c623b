#include "VxGUI/HtmlText.h"

#include <QRegularExpression>
#include <QString>

namespace vxgui {

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// The digits after `name=` in the tag (a leading '-' kept), else the fallback.
std::string Attribute(const QString& tag, const char* name, const std::string& fallback) {
  QRegularExpression re(QString("\\b%1\\s*=\\s*(-?\\d+)").arg(name), QRegularExpression::CaseInsensitiveOption);
  QRegularExpressionMatch m = re.match(tag);
  return m.hasMatch() ? m.captured(1).toStdString() : fallback;
}

}  // namespace

std::string ResolveImageTags(const std::string& html, const std::string& prefix) {
  static const QRegularExpression tag("<ilst\\b[^>]*>", QRegularExpression::CaseInsensitiveOption);
  QString text = QString::fromStdString(html);
  QString out;
  qsizetype last = 0;
  for (auto it = tag.globalMatch(text); it.hasNext();) {
    QRegularExpressionMatch m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    QString t = m.captured();
    std::string id = Attribute(t, "idres", "");
    if (!id.empty() && id[0] != '-')
      out += QString::fromStdString("<img src=\"" + prefix + "bitmap" + id + ".png\" width=" + Attribute(t, "cx", "32") +
                                    " height=" + Attribute(t, "cy", "32") + ">");
    last = m.capturedEnd();
  }
  out += text.mid(last);
  return out.toStdString();
}

}  // namespace vxgui
