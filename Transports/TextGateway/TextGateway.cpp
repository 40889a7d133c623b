#include "TextGateway.h"

#include <strings.h>

#include <optional>
#include <string>
#include <string_view>

#include "VxPlatform/Internet.h"
#include "VxSecret/VxSecret.h"

namespace http = vxp::http;

namespace {

std::string Text(const char* s) { return s ? s : ""; }

size_t Count(std::string_view text, std::string_view token) {
  size_t n = 0;
  for (size_t at = text.find(token); at != std::string_view::npos; at = text.find(token, at + token.size())) ++n;
  return n;
}

// Replaces the "%s" tokens of `layout`, left to right, by `values`; nothing else of the
// layout is interpreted.
std::string Fill(std::string_view layout, std::initializer_list<std::string> values) {
  std::string out;
  auto value = values.begin();
  size_t pos = 0;
  for (size_t at = layout.find("%s"); at != std::string_view::npos && value != values.end();
       at = layout.find("%s", pos)) {
    out.append(layout.substr(pos, at - pos));
    out += *value++;
    pos = at + 2;
  }
  out.append(layout.substr(pos));
  return out;
}

std::string SpacesEncoded(std::string text) {
  for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 3)) text.replace(at, 1, "%20");
  return text;
}

bool HasScheme(const std::string& host) {
  return strncasecmp(host.c_str(), "http://", 7) == 0 || strncasecmp(host.c_str(), "https://", 8) == 0;
}

}  // namespace

class CTextGatewayImpl {
 public:
  std::string host, user, password, templ;
  int templateMode = 0;
  http::StopSignal stop;

  void CopySettings(const CTextGatewayImpl& o) {
    host = o.host;
    user = o.user;
    password = o.password;
    templ = o.templ;
    templateMode = o.templateMode;
  }
};

CTextGateway::CTextGateway() : m_pImpl(std::make_unique<CTextGatewayImpl>()) {}

CTextGateway::CTextGateway(const char* host, const char* user, const char* password, const char* templ)
    : CTextGateway() {
  InitGateway(host, user, password, templ);
}

CTextGateway::~CTextGateway() = default;

CTextGateway::CTextGateway(const CTextGateway& other) : CTextGateway() { m_pImpl->CopySettings(*other.m_pImpl); }

CTextGateway& CTextGateway::operator=(const CTextGateway& other) {
  if (this != &other) m_pImpl->CopySettings(*other.m_pImpl);
  return *this;
}

void CTextGateway::Stop() { m_pImpl->stop.Stop(); }

int CTextGateway::InitGateway(const char* host, const char* user, const char* password, const char* templ) {
  if (!host || !*host) return 0;
  if (templ && (Count(templ, "%s") != 4 || Count(templ, "%d") != 0)) return 0;
  std::optional<std::string> clear = UnprotectSecret(Text(password));
  if (!clear) return 0;
  CTextGatewayImpl& g = *m_pImpl;
  g.host = host;
  g.user = Text(user);
  g.password = std::move(*clear);
  g.templateMode = templ ? 1 : 0;
  if (templ) g.templ = templ;
  return 1;
}

int CTextGateway::SendMsg(const char* phone, const char* text, int ack, int sendsp, int sendmax) {
  if (!phone || !*phone || !text || !*text) return 0;
  const CTextGatewayImpl& g = *m_pImpl;
  if (g.host.empty() || (g.templateMode && g.templ.empty())) return 0;
  std::string user = http::PercentEncode(g.user), password = http::PercentEncode(g.password);
  std::string number = http::PercentEncode(phone), message = http::PercentEncode(text);
  std::string query =
      g.templateMode ? Fill(g.templ, {user, password, number, message})
                     : "smssend.asp?user=" + user + "&pwd=" + password + "&msg=" + message +
                           "&ack=" + std::to_string(ack) + "&sendsp=" + std::to_string(sendsp) +
                           "&sendmax=" + std::to_string(sendmax) + "&telnum=" + number;
  http::Request request;
  request.url = (HasScheme(g.host) ? g.host : "http://" + g.host) + "/" + SpacesEncoded(query);
  request.userAgent = "Wattlore";
  if (!http::SplitUrl(request.url)) return 0;
  // The body is read to its end and dropped.
  return http::Perform(request, &m_pImpl->stop).Success() ? 1 : 0;
}
