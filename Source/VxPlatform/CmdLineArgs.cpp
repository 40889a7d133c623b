#include "VxPlatform/CmdLineArgs.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

CCmdLineArgs::CCmdLineArgs(std::string_view commandLine) : m_line(commandLine) {
  // Ends are cut in place, so the arguments are NUL-terminated inside the copy; the
  // starts are collected as offsets first because the copy is not resized after.
  std::vector<size_t> starts;
  const size_t n = m_line.size();
  size_t i = 0;
  for (;;) {
    while (i < n && IsBlank(m_line[i])) ++i;
    if (i >= n) break;
    if (m_line[i] == '"') {
      starts.push_back(++i);
      while (i < n && !(m_line[i] == '"' && (i + 1 == n || IsBlank(m_line[i + 1])))) ++i;
    } else {
      starts.push_back(i);
      while (i < n && !IsBlank(m_line[i])) ++i;
    }
    if (i >= n) break;
    m_line[i++] = '\0';
  }
  for (size_t s : starts) m_args.push_back(m_line.c_str() + s);
}

CCmdLineArgs::CCmdLineArgs(int argc, const char* const* argv) {
  std::vector<size_t> starts;
  for (int k = 0; k < argc && argv && argv[k]; ++k) {
    starts.push_back(m_line.size());
    m_line += argv[k];
    m_line += '\0';
  }
  for (size_t s : starts) m_args.push_back(m_line.c_str() + s);
}

const char* CCmdLineArgs::operator[](int index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return m_args[static_cast<size_t>(index)];
}
