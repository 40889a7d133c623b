#include "VxGUI/CsvWriter.h"

#include "VxGUI/Prompt.h"
#include "VxTranslate/VxTranslate.h"

namespace vxgui {

CCsvWriter::~CCsvWriter() { Close(); }

std::optional<std::string> CCsvWriter::AskFileName(const std::string& title, const std::string& fileName) {
  auto path = CPrompt::Current().SaveFileName(title, fileName, kFilter);
  if (!path || path->empty()) return std::nullopt;
  return WithCsvExtension(*path);
}

std::string CCsvWriter::WithCsvExtension(const std::string& path) {
  if (path.find(".csv") != std::string::npos || path.find(".CSV") != std::string::npos) return path;
  return path + ".csv";
}

bool CCsvWriter::Create(const std::string& path) {
  Close();
  m_failed = false;
  m_file = std::fopen(path.c_str(), "wb");
  return m_file != nullptr;
}

bool CCsvWriter::CreateOrTell(const std::string& path) {
  if (Create(path)) return true;
  std::string text = GetTranslateText("Save files:%s-->Fail！");
  // The translation is not a format: only its first %s stands for the path.
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  MessageBox(text);
  return false;
}

bool CCsvWriter::WriteLine(const std::vector<std::string>& cells) {
  if (!m_file) return false;
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) line += ',';
    line += cells[i];
  }
  line += "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), m_file) != line.size()) m_failed = true;
  return !m_failed;
}

bool CCsvWriter::Close() {
  if (!m_file) return !m_failed;
  if (std::fclose(m_file) != 0) m_failed = true;
  m_file = nullptr;
  return !m_failed;
}

}  // namespace vxgui
