#include "MailCodec.h"

#include "VxPlatform/Base64.h"

namespace maildispatch {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr size_t kLineChars = 76;
// 45 bytes give 60 Base64 characters: with "=?UTF-8?B?" and "?=" a word stays
// within the 75 characters an encoded word may have.
constexpr size_t kWordBytes = 45;

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string Base64(std::string_view data) { return vxp::Base64Encode(data); }

std::string Base64Lines(std::string_view data) {
  std::string flat = Base64(data);
  std::string out;
  out.reserve(flat.size() + flat.size() / kLineChars * 2 + 2);
  for (size_t pos = 0; pos < flat.size(); pos += kLineChars) {
    out.append(flat, pos, kLineChars);
    out += "\r\n";
  }
  return out;
}

std::string QuotedPrintable(std::string_view text) {
  std::string out;
  size_t lineLength = 0;
  auto put = [&](std::string_view token) {
    // Room for the "=" of a soft break must stay on the line.
    if (lineLength + token.size() > kLineChars - 1) {
      out += "=\r\n";
      lineLength = 0;
    }
    out += token;
    lineLength += token.size();
  };
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find("\r\n", pos);
    bool hardBreak = end != std::string_view::npos;
    if (!hardBreak) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    for (size_t i = 0; i < line.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      bool last = i + 1 == line.size();
      bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
      if (literal) {
        char one = static_cast<char>(c);
        put(std::string_view(&one, 1));
      } else {
        char coded[3] = {'=', kHex[c >> 4], kHex[c & 15]};
        put(std::string_view(coded, 3));
      }
    }
    if (!hardBreak) break;
    out += "\r\n";
    lineLength = 0;
    pos = end + 2;
  }
  return out;
}

std::string NormalizeLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string DotStuff(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = c == '\n';
  }
  return out;
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string EncodeSubject(std::string_view subject) {
  std::string plain;
  plain.reserve(subject.size());
  for (char c : subject)
    if (c != '\r' && c != '\n') plain += c;
  if (IsAscii(plain)) return plain;
  std::string out;
  size_t pos = 0;
  while (pos < plain.size()) {
    size_t cut = std::min(plain.size(), pos + kWordBytes);
    size_t back = cut;
    while (back > pos && back < plain.size() && IsUtf8Continuation(static_cast<unsigned char>(plain[back]))) --back;
    if (back > pos) cut = back;  // else not UTF-8 at all: cut where the word is full
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(std::string_view(plain).substr(pos, cut - pos)) + "?=";
    pos = cut;
  }
  return out;
}

bool IsSafeAddress(std::string_view address) {
  for (char ch : address) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 0x7F || c == '<' || c == '>') return false;
  }
  return true;
}

}  // namespace maildispatch
