// Small helpers of the disc launcher. It links no library of the suite, so it keeps
// its own message box, colour conversion, file look-up and text decoding.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

using COLORREF = std::uint32_t;  // 0x00BBGGRR

namespace discsetup {

inline QColor ColorFromRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline COLORREF RefFromColor(const QColor& c) {
  return static_cast<COLORREF>(c.red()) | (static_cast<COLORREF>(c.green()) << 8) |
         (static_cast<COLORREF>(c.blue()) << 16);
}

// Every message box of the launcher goes through here; tests install a recorder.
using MessageBoxHandler = std::function<void(QWidget* owner, const QString& text, const QString& caption)>;
void MessageBox(QWidget* owner, const QString& text, const QString& caption);
// Installs `handler` (an empty one restores the real box); returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// `folder` + `relative`, where each part of `relative` that does not exist as written is
// matched without regard to (ASCII) case within its folder. Without any match the path
// as written.
std::string FindFileNoCase(const std::string& folder, const std::string& relative);

// Text of a plain file: UTF-8 when valid (a BOM dropped), else GB18030. A character cut
// at the end of `bytes` is dropped; the text ends at the first NUL.
QString DecodeText(const QByteArray& bytes);
// `bytes` in Windows code page `codePage` (936 read as GB18030); an unknown code page is
// read as 1252.
QString DecodeCodePage(const QByteArray& bytes, int codePage);

}  // namespace discsetup
