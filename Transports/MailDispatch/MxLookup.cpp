#include "MxLookup.h"

namespace maildispatch {
namespace {

constexpr uint16_t kTypeMx = 15;
constexpr uint16_t kClassIn = 1;
constexpr size_t kMaxName = 255;       // wire form, final zero included
constexpr size_t kMaxDomainText = 253;
constexpr int kMaxPointerHops = 32;

class Reader {
 public:
  explicit Reader(std::string_view message) : m_(message) {}
  size_t Offset() const { return pos_; }
  bool Skip(size_t n) {
    if (n > m_.size() - pos_) return false;
    pos_ += n;
    return true;
  }
  bool U16(uint16_t& v) {
    if (m_.size() - pos_ < 2) return false;
    v = static_cast<uint16_t>(Byte(pos_) << 8 | Byte(pos_ + 1));
    pos_ += 2;
    return true;
  }
  // A name with message compression; labels joined by ".".
  bool Name(std::string& out) {
    out.clear();
    size_t at = pos_;
    size_t wire = 1;
    int hops = 0;
    bool jumped = false;
    for (;;) {
      if (at >= m_.size()) return false;
      unsigned len = Byte(at);
      if ((len & 0xC0) == 0xC0) {
        if (at + 1 >= m_.size() || ++hops > kMaxPointerHops) return false;
        size_t target = (len & 0x3F) << 8 | Byte(at + 1);
        if (!jumped) pos_ = at + 2;
        jumped = true;
        at = target;
        continue;
      }
      if (len & 0xC0) return false;  // reserved label types
      if (len == 0) {
        if (!jumped) pos_ = at + 1;
        return true;
      }
      wire += len + 1;
      if (wire > kMaxName || at + 1 + len > m_.size()) return false;
      if (!out.empty()) out += '.';
      for (size_t i = at + 1; i <= at + len; ++i) {
        unsigned char c = Byte(i);
        // The chosen name becomes the SMTP server: only host-name characters.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
        out += static_cast<char>(c);
      }
      at += 1 + len;
    }
  }

 private:
  unsigned Byte(size_t i) const { return static_cast<unsigned char>(m_[i]); }
  std::string_view m_;
  size_t pos_ = 0;
};

}  // namespace

std::string_view MailDomain(std::string_view email) {
  size_t at = email.find('@');
  return at == std::string_view::npos ? email : email.substr(at + 1);
}

std::string BuildMxQuery(std::string_view domain) {
  if (domain.empty() || domain.size() > kMaxDomainText) return {};
  std::string q = {static_cast<char>(kMxQueryId >> 8), static_cast<char>(kMxQueryId & 0xFF), 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0};
  size_t pos = 0;
  for (;;) {
    size_t dot = domain.find('.', pos);
    std::string_view label = domain.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
    if (label.empty() || label.size() > 63) return {};
    q += static_cast<char>(label.size());
    q += label;
    if (dot == std::string_view::npos) break;
    pos = dot + 1;
  }
  q += std::string{0, 0, static_cast<char>(kTypeMx), 0, static_cast<char>(kClassIn)};
  return q;
}

std::optional<std::vector<MxEntry>> ParseMxReply(std::string_view message) {
  Reader r(message);
  uint16_t id, flags, questions, answers, authority, additional;
  if (!r.U16(id) || !r.U16(flags) || !r.U16(questions) || !r.U16(answers) || !r.U16(authority) ||
      !r.U16(additional))
    return std::nullopt;
  if (id != kMxQueryId || !(flags & 0x8000) || (flags & 0x000F) != 0) return std::nullopt;
  std::string name;
  for (unsigned i = 0; i < questions; ++i)
    if (!r.Name(name) || !r.Skip(4)) return std::nullopt;
  std::vector<MxEntry> entries;
  for (unsigned i = 0; i < answers; ++i) {
    MxEntry e;
    uint16_t type, klass, length;
    if (!r.Name(e.owner) || !r.U16(type) || !r.U16(klass) || !r.Skip(4) || !r.U16(length)) return std::nullopt;
    size_t dataStart = r.Offset();
    if (type != kTypeMx) {
      if (!r.Skip(length)) return std::nullopt;
      continue;
    }
    uint16_t preference;
    if (length < 3 || !r.U16(preference) || !r.Name(e.exchanger) || r.Offset() != dataStart + length)
      return std::nullopt;
    e.preference = preference;
    if (entries.size() < kMaxExchangers) entries.push_back(std::move(e));
  }
  return entries;
}

std::string ChooseExchanger(const std::vector<MxEntry>& entries) {
  if (entries.empty()) return {};
  const MxEntry* best = nullptr;
  for (const MxEntry& e : entries)
    if (e.preference <= 100 && (!best || e.preference <= best->preference)) best = &e;
  return (best ? *best : entries.front()).exchanger;
}

}  // namespace maildispatch
