// Reading printed PDF files back with poppler's tools (header only: the test links Qt).
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace wtest {

// Runs a poppler tool to its end; its standard output.
inline std::string RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return p.readAllStandardOutput().toStdString();
}

// The page count pdfinfo reports; -1 when it reports none.
inline int PdfPageCount(const std::string& pdf) {
  static const QRegularExpression re("Pages:\\s+(\\d+)");
  auto m = re.match(QString::fromStdString(RunTool("pdfinfo", {QString::fromStdString(pdf)})));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One word of a page and its box, in points from the sheet's top left.
struct PdfWord {
  std::string text;
  double xMin, yMin, xMax, yMax;
};
inline std::vector<PdfWord> PdfWords(const std::string& pdf, int page) {
  std::string html = RunTool("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page),
                                           QString::fromStdString(pdf), "-"});
  std::vector<PdfWord> words;
  static const QRegularExpression re(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (auto it = re.globalMatch(QString::fromStdString(html)); it.hasNext();) {
    auto m = it.next();
    words.push_back({m.captured(5).toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble(),
                     m.captured(3).toDouble(), m.captured(4).toDouble()});
  }
  return words;
}

// The plain text of one page.
inline std::string PdfPageText(const std::string& pdf, int page) {
  return RunTool("pdftotext",
                 {"-f", QString::number(page), "-l", QString::number(page), QString::fromStdString(pdf), "-"});
}

// One page as <pngBase>.png (80 dots to the inch), for a screenshot.
inline void PdfPageToPng(const std::string& pdf, int page, const std::string& pngBase) {
  RunTool("pdftoppm", {"-f", QString::number(page), "-l", QString::number(page), "-r", "80", "-png", "-singlefile",
                       QString::fromStdString(pdf), QString::fromStdString(pngBase)});
}

}  // namespace wtest
