#include "MailDispatch.h"

#include <locale.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "MailCodec.h"
#include "MailConnection.h"
#include "MxLookup.h"
#include "VxAPI.h"
#include "VxPlatform/ProgramFolder.h"
#include "VxPlatform/Profile.h"

using namespace maildispatch;

namespace {

constexpr const char* kModule = "MailDispatch.dll";
constexpr const char* kMailer = "Smtp v1.21 By Quillon";
constexpr const char* kConnectFailed = "Failed to connect to SMTP server\n";
constexpr const char* kSendFailed = "Failed to send the SMTP message\n";
constexpr const char* kBadAddress = "Invalid mail address: it must not hold spaces, line breaks, \"<\" or \">\"\n";
constexpr const char* kPlainAuthRefused =
    "The SMTP server offers no STARTTLS: the login is not sent in clear unless WattloreSE.ini [Email] "
    "AllowPlainAuth=1\n";
constexpr int kDefaultSmtpPort = 25;
constexpr int kDefaultDnsPort = 53;

std::string Settings() { return vxp::ResolveInProgramFolder("WattloreSE.ini"); }

uint16_t PortSetting(const char* key, int def) {
  int port = vxp::ini::ReadInt(Settings(), "Email", key, def);
  return static_cast<uint16_t>(port > 0 && port <= 65535 ? port : def);
}

std::string Text(const char* s) { return s ? s : ""; }

// An address pair with an empty display name is the bare address.
std::string AddressPair(const std::string& name, const std::string& address) {
  return name.empty() ? address : name + " <" + address + ">";
}

// Day and month names in English whatever the process locale is.
std::string FormatDate(time_t now) {
  tm local{};
  localtime_r(&now, &local);
  char out[128] = {};
  locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  if (c) {
    strftime_l(out, sizeof out, "%a, %d %b %Y %H:%M:%S %Z", &local, c);
    freelocale(c);
  }
  return out;
}

std::string LocalHostName() {
  char name[101] = {};
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  return name;
}

struct Attachment {
  std::string title;
  std::string text;  // Base64 lines
};

// A file that cannot be read gives an empty attachment, which is still sent.
Attachment LoadAttachment(const char* path) {
  Attachment a;
  std::string file = vxp::ResolveInProgramFolder(path);
  std::ifstream in(file, std::ios::binary);
  if (!in) return a;
  std::ostringstream data;
  data << in.rdbuf();
  if (in.bad()) return a;
  size_t slash = file.rfind('/');
  a.title = slash == std::string::npos ? file : file.substr(slash + 1);
  a.text = Base64Lines(data.str());
  return a;
}

// Everything sent between DATA and its end mark, the end mark included.
std::string BuildContent(const std::string& sender, const std::string& to, const std::string& subject,
                         const std::string& body, const Attachment* attachment, bool returnReceipt) {
  std::string text = NormalizeLineEnds(body);
  bool utf8 = !IsAscii(text);
  std::string from = AddressPair("", sender);
  std::string m = "From: " + from + "\r\nTo: " + AddressPair("", to) + "\r\nSubject: " + EncodeSubject(subject) +
                  "\r\nDate: " + FormatDate(time(nullptr)) + "\r\nX-Mailer: " + kMailer + "\r\n";
  if (returnReceipt) m += "Disposition-Notification-To: " + from + "\r\n";
  if (attachment) {
    m += "MIME-Version: 1.0\r\nContent-type: multipart/mixed; boundary=\"#BOUNDARY#\"\r\n\r\n";
    m += std::string("\r\n--#BOUNDARY#\r\nContent-Type: text/plain; charset=") + (utf8 ? "UTF-8" : "us-ascii") +
         "\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    m += QuotedPrintable(text);
    m += "\r\n\r\n--#BOUNDARY#\r\nContent-Type: application/octet-stream; name=" + attachment->title +
         "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=" + attachment->title +
         "\r\n\r\n" + attachment->text;
    m += "\r\n--#BOUNDARY#--";
  } else if (utf8) {
    m += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: "
         "quoted-printable\r\n\r\n";
    m += QuotedPrintable(text);
  } else {
    m += "\r\n" + text;
  }
  return DotStuff(m) + "\r\n.\r\n";
}

void LogFailure(const char* step, const MailConnection& c) {
  // The cause never holds what was sent, so no login data reaches the log.
  InitWatch(kModule, WATCH_ERROR);
  Watch("SMTP %s failed: %s\n", step, c.DescribeFailure().c_str());
}

bool Command(MailConnection& c, const std::string& line, int expected, const char* step) {
  if (c.Send(line) && c.ReadReply(expected)) return true;
  LogFailure(step, c);
  return false;
}

// Greeting and hello. With a login to send, EHLO tells whether the server offers
// STARTTLS; a server that does not know EHLO gets HELO.
bool Greet(MailConnection& c, const std::string& server, uint16_t port, bool extended) {
  if (!c.Connect(server, port) || !c.ReadReply(220)) {
    LogFailure("greeting", c);
    return false;
  }
  std::string host = LocalHostName();
  if (extended) {
    if (c.Send("EHLO " + host + "\r\n") && c.ReadReply(250)) return true;
    if (c.LastCause() != Cause::UnexpectedCode || c.ReplyCode() / 100 != 5) {
      LogFailure("EHLO", c);
      return false;
    }
  }
  return Command(c, "HELO " + host + "\r\n", 250, "HELO");
}

void Disconnect(MailConnection& c) {
  if (!c.IsOpen()) return;
  if (c.Send("QUIT\r\n")) c.ReadReply(221);
  c.Close();
}

}  // namespace

CMailDispatch::CMailDispatch(const char* senderAddress)
    : m_strLocalAddress(Text(senderAddress)), m_nStopFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CMailDispatch::~CMailDispatch() {
  if (m_nStopFd >= 0) close(m_nStopFd);
}

CMailDispatch::CMailDispatch(const CMailDispatch& other) : m_nStopFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  *this = other;
}

CMailDispatch& CMailDispatch::operator=(const CMailDispatch& other) {
  if (this == &other) return *this;
  m_bReturnReceipt = other.m_bReturnReceipt;
  memcpy(m_szLastError, other.m_szLastError, sizeof m_szLastError);
  memcpy(m_szSmtpServer, other.m_szSmtpServer, sizeof m_szSmtpServer);
  m_strLocalAddress = other.m_strLocalAddress;
  m_strUser = other.m_strUser;
  m_strPassword = other.m_strPassword;
  m_bAuth = other.m_bAuth;
  m_timeout = other.m_timeout;
  return *this;
}

void CMailDispatch::SetLocaAddress(const char* address) { m_strLocalAddress = Text(address); }

void CMailDispatch::SetSmtpServer(const char* server, const char* user, const char* password) {
  if (user) {
    m_bAuth = 1;
    m_strUser = user;
    m_strPassword = Text(password);
  }
  if (server && strlen(server) < sizeof m_szSmtpServer) strcpy(m_szSmtpServer, server);
}

char* CMailDispatch::GetLastError() { return m_szLastError; }

void CMailDispatch::SetError(const char* text) {
  strncpy(m_szLastError, text, sizeof m_szLastError - 1);
  m_szLastError[sizeof m_szLastError - 1] = 0;
}

void CMailDispatch::Stop() {
  if (m_nStopFd >= 0) eventfd_write(m_nStopFd, 1);
}

void CMailDispatch::SetReplyTimeout(std::chrono::milliseconds timeout) {
  m_timeout = std::max(timeout, std::chrono::milliseconds(1));
}

int CMailDispatch::SendTo(const char* to, const char* subject, const char* body, const char* attachmentPath) {
  if (!m_szSmtpServer[0]) return 0;
  std::string recipient = Text(to);
  if (!IsSafeAddress(m_strLocalAddress) || !IsSafeAddress(recipient)) {
    SetError(kBadAddress);
    return 0;
  }
  bool allowPlainAuth = vxp::ini::ReadInt(Settings(), "Email", "AllowPlainAuth", 0) != 0;
  std::string server = m_szSmtpServer;
  MailConnection c(m_nStopFd, m_timeout);
  if (!Greet(c, server, PortSetting("SmtpPort", kDefaultSmtpPort), m_bAuth != 0)) {
    SetError(kConnectFailed);
    Disconnect(c);
    return 0;
  }

  const char* error = kSendFailed;
  std::string tlsError;
  bool sent = [&] {
    if (m_bAuth) {
      if (c.ReplyOffers("STARTTLS")) {
        if (!Command(c, "STARTTLS\r\n", 220, "STARTTLS")) return false;
        if (!c.StartTls(server)) {
          LogFailure("TLS", c);
          tlsError = "TLS with the SMTP server failed: " + c.DescribeFailure() + "\n";
          error = tlsError.c_str();
          return false;
        }
        // What the server said before TLS cannot be trusted: ask again.
        if (!Command(c, "EHLO " + LocalHostName() + "\r\n", 250, "EHLO")) return false;
      } else if (!allowPlainAuth) {
        error = kPlainAuthRefused;
        return false;
      }
      if (!Command(c, "auth login\r\n", 334, "AUTH LOGIN") ||
          !Command(c, Base64(m_strUser) + "\r\n", 334, "AUTH LOGIN user") ||
          !Command(c, Base64(m_strPassword) + "\r\n", 235, "AUTH LOGIN password"))
        return false;
    }
    if (!Command(c, "MAIL FROM:<" + m_strLocalAddress + ">\r\n", 250, "MAIL FROM") ||
        !Command(c, "RCPT TO:<" + recipient + ">\r\n", 250, "RCPT TO") || !Command(c, "DATA\r\n", 354, "DATA"))
      return false;
    Attachment attachment;
    if (attachmentPath) attachment = LoadAttachment(attachmentPath);
    std::string content = BuildContent(m_strLocalAddress, recipient, Text(subject), Text(body),
                                       attachmentPath ? &attachment : nullptr, m_bReturnReceipt != 0);
    return Command(c, content, 250, "message");
  }();
  if (!sent) SetError(error);
  Disconnect(c);
  return sent ? 1 : 0;
}

const char* CMailDispatch::QuarySmtpServer(const char* email, const char* dnsServer) {
  if (!email || !dnsServer) return m_szSmtpServer;
  std::string query = BuildMxQuery(MailDomain(email));
  if (query.empty()) return m_szSmtpServer;
  MailConnection c(m_nStopFd, m_timeout);
  std::string framed = {static_cast<char>(query.size() >> 8), static_cast<char>(query.size() & 0xFF)};
  framed += query;
  std::string length, reply;
  bool ok = c.Connect(dnsServer, PortSetting("DnsPort", kDefaultDnsPort)) && c.Send(framed) &&
            c.ReceiveExactly(2, length) &&
            c.ReceiveExactly(static_cast<unsigned char>(length[0]) << 8 | static_cast<unsigned char>(length[1]), reply);
  if (!ok) {
    InitWatch(kModule, WATCH_ERROR);
    Watch("MX look-up failed: %s\n", c.DescribeFailure().c_str());
    return m_szSmtpServer;
  }
  std::optional<std::vector<MxEntry>> entries = ParseMxReply(reply);
  std::string exchanger = entries ? ChooseExchanger(*entries) : std::string();
  if (!exchanger.empty() && exchanger.size() < sizeof m_szSmtpServer) strcpy(m_szSmtpServer, exchanger.c_str());
  return m_szSmtpServer;
}
