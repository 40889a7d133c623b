// Reads rich text (RTF) into a QTextDocument: text with its fonts, colours, bold,
// italic, underline, strike-through, sizes and paragraph alignment. Pictures, objects,
// document information, style sheets, headers, footers and ignorable destinations are
// skipped, unknown control words ignored. Hostile input is safe: at most kMaxBytes are
// read, groups nested deeper than kMaxDepth are skipped, and whatever was read up to a
// damage stays in the document.
#pragma once

#include <QByteArray>

class QTextDocument;

class CRtfReader {
 public:
  static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
  static constexpr int kMaxDepth = 256;

  // Replaces the content of `doc` by `data`. Data without the "{\rtf" head is plain text.
  static void Read(const QByteArray& data, QTextDocument* doc);
};
