// Text codecs of the mail dispatcher: Base64 and quoted-printable bodies, header words,
// CRLF line ends and the dot transparency of the DATA stream.
#pragma once

#include <string>
#include <string_view>

namespace maildispatch {

// Base64 with "=" padding and no line breaks (AUTH LOGIN values).
std::string Base64(std::string_view data);
// Base64 in lines of 76 characters, each ended by "\r\n" (attachments).
std::string Base64Lines(std::string_view data);

// Quoted-printable: CRLF stays a hard line break, "=", control and 8-bit bytes become
// "=XX", white space before a line end is encoded, and lines are broken softly at 76.
// The input must have CRLF line ends.
std::string QuotedPrintable(std::string_view text);

// Bare LF and bare CR become CRLF: servers may refuse bare line ends in DATA, and a
// lone LF before "." must not slip past the dot transparency.
std::string NormalizeLineEnds(std::string_view text);

// Every line that begins with "." gets a second one, the first line included, so no
// text can end DATA early.
std::string DotStuff(std::string_view text);

// A subject for the header: CR and LF removed; text that is not plain ASCII becomes
// UTF-8 encoded words (Base64), folded between words, never splitting a character.
std::string EncodeSubject(std::string_view subject);

bool IsAscii(std::string_view text);

// An envelope address must not carry CR, LF, "<", ">" or white space: any of them could
// change or add SMTP commands.
bool IsSafeAddress(std::string_view address);

}  // namespace maildispatch
