// Run-time translation of the texts a program shows. A program loads its language file
// <program folder><language>.lng at start (the language is local.ini [Language]
// LocalLang) and passes every shown text through GetTranslateText; a text without a
// translation is shown as it is. This part needs no Qt; TranslateWindow.h walks widgets.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Loads <program folder><language>.lng on top of what is loaded. 1 when the file was
// read (an empty name loads nothing and gives 1); 0 for a null name, a name with a
// path separator, or a missing or unreadable file, keeping every loaded entry.
int SetLocalLang(const char* language, int unused = 0);

// The translation of `text`, else `text` itself; "" for null or empty. A translation
// stays valid until a later load replaces that entry.
const char* GetTranslateText(const char* text);

namespace vxtranslate {

// The pairs of a language file in file order, as (source, translation) in UTF-8.
// UTF-16LE when the bytes start with FF FE, else UTF-8. Fields are "|text|", a "\|"
// inside one is a bar, text outside fields is ignored, and every second field closes
// a pair.
std::vector<std::pair<std::string, std::string>> ParseLanguageFile(std::string_view bytes);

}  // namespace vxtranslate
