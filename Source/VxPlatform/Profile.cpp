#include "VxPlatform/Profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "VxPlatform/ProgramFolder.h"

namespace vxp::ini {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x < 0x80) x = static_cast<unsigned char>(std::tolower(x));
    if (y < 0x80) y = static_cast<unsigned char>(std::tolower(y));
    if (x != y) return false;
  }
  return true;
}

struct Line {
  enum Kind { Other, Section, Key } kind = Other;
  std::string text;   // the line as it stands, without its line end
  std::string name;   // section or key name, trimmed
  std::string value;  // value, trimmed, quotes removed
};

struct Document {
  std::vector<Line> lines;
  bool crlf = false;
  bool bom = false;
};

Line ParseLine(std::string_view raw) {
  Line line;
  line.text = std::string(raw);
  std::string_view t = Trim(raw);
  if (t.empty() || t.front() == ';' || t.front() == '#') return line;
  if (t.front() == '[') {
    size_t close = t.find(']');
    if (close != std::string_view::npos) {
      line.kind = Line::Section;
      line.name = std::string(Trim(t.substr(1, close - 1)));
    }
    return line;
  }
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return line;
  line.kind = Line::Key;
  line.name = std::string(Trim(t.substr(0, eq)));
  std::string_view v = Trim(t.substr(eq + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  line.value = std::string(v);
  return line;
}

bool Load(const std::string& path, Document& doc) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data;
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {  // a half-read file is not the file
      int e = errno;
      close(fd);
      errno = e;
      return false;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  std::string_view rest(data);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") {
    doc.bom = true;
    rest.remove_prefix(3);
  }
  doc.crlf = rest.find("\r\n") != std::string_view::npos;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view raw = rest.substr(0, nl);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    doc.lines.push_back(ParseLine(raw));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return true;
}

// Index of the section header, or npos.
size_t FindSection(const Document& doc, std::string_view section) {
  for (size_t i = 0; i < doc.lines.size(); ++i)
    if (doc.lines[i].kind == Line::Section && IEquals(doc.lines[i].name, section)) return i;
  return std::string::npos;
}

// One past the last line that belongs to the section starting at `header`.
size_t SectionEnd(const Document& doc, size_t header) {
  size_t i = header + 1;
  while (i < doc.lines.size() && doc.lines[i].kind != Line::Section) ++i;
  return i;
}

size_t FindKey(const Document& doc, size_t header, std::string_view key) {
  size_t end = SectionEnd(doc, header);
  for (size_t i = header + 1; i < end; ++i)
    if (doc.lines[i].kind == Line::Key && IEquals(doc.lines[i].name, key)) return i;
  return std::string::npos;
}

bool Save(const std::string& path, const Document& doc) {
  std::string out;
  if (doc.bom) out += "\xEF\xBB\xBF";
  const char* eol = doc.crlf ? "\r\n" : "\n";
  for (const Line& l : doc.lines) {
    out += l.text;
    out += eol;
  }
  std::string tmp = path + ".tmpXXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  mode_t mode = (stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0660;
  fchmod(fd, mode);
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

// Serialises read-modify-write cycles on one folder, within and between processes.
class FolderLock {
 public:
  explicit FolderLock(const std::string& file) : guard_(mutex_) {
    size_t slash = file.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  static std::recursive_mutex mutex_;
  std::lock_guard<std::recursive_mutex> guard_;
  int fd_ = -1;
};
std::recursive_mutex FolderLock::mutex_;

template <typename Edit>
bool Modify(const std::string& file, Edit edit) {
  FolderLock lock(file);
  Document doc;
  // A file that exists but cannot be read must not be replaced by the edit alone.
  if (!Load(file, doc) && errno != ENOENT) return false;
  if (!edit(doc)) return true;  // nothing to change
  return Save(file, doc);
}

}  // namespace

int ParseLeadingInt(std::string_view text) {
  std::string s(Trim(text));
  return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}

std::optional<std::string> Read(const std::string& file, std::string_view section, std::string_view key) {
  Document doc;
  if (!Load(file, doc)) return std::nullopt;
  size_t h = FindSection(doc, section);
  if (h == std::string::npos) return std::nullopt;
  size_t k = FindKey(doc, h, key);
  if (k == std::string::npos) return std::nullopt;
  return doc.lines[k].value;
}

std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                       std::string_view def) {
  auto v = Read(file, section, key);
  return v ? *v : std::string(Trim(def));
}

int ReadInt(const std::string& file, std::string_view section, std::string_view key, int def) {
  auto v = Read(file, section, key);
  if (!v || v->empty()) return def;
  return ParseLeadingInt(*v);
}

bool WriteString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value) {
  if (section.empty() || key.empty()) return false;
  if (value.find_first_of("\r\n") != std::string_view::npos) return false;  // would add lines
  return Modify(file, [&](Document& doc) {
    std::string text = std::string(key) + "=" + std::string(value);
    size_t h = FindSection(doc, section);
    if (h == std::string::npos) {
      if (!doc.lines.empty() && !Trim(doc.lines.back().text).empty()) doc.lines.push_back(ParseLine(""));
      doc.lines.push_back(ParseLine("[" + std::string(section) + "]"));
      doc.lines.push_back(ParseLine(text));
      return true;
    }
    size_t k = FindKey(doc, h, key);
    if (k != std::string::npos) {
      doc.lines[k] = ParseLine(text);
      return true;
    }
    // After the section's last non-blank line, so blank separators stay where they are.
    size_t pos = SectionEnd(doc, h);
    while (pos > h + 1 && Trim(doc.lines[pos - 1].text).empty()) --pos;
    doc.lines.insert(doc.lines.begin() + static_cast<long>(pos), ParseLine(text));
    return true;
  });
}

bool WriteInt(const std::string& file, std::string_view section, std::string_view key, int value) {
  return WriteString(file, section, key, std::to_string(value));
}

bool DeleteKey(const std::string& file, std::string_view section, std::string_view key) {
  return Modify(file, [&](Document& doc) {
    size_t h = FindSection(doc, section);
    if (h == std::string::npos) return false;
    size_t k = FindKey(doc, h, key);
    if (k == std::string::npos) return false;
    doc.lines.erase(doc.lines.begin() + static_cast<long>(k));
    return true;
  });
}

bool DeleteSection(const std::string& file, std::string_view section) {
  return Modify(file, [&](Document& doc) {
    size_t h = FindSection(doc, section);
    if (h == std::string::npos) return false;
    doc.lines.erase(doc.lines.begin() + static_cast<long>(h),
                    doc.lines.begin() + static_cast<long>(SectionEnd(doc, h)));
    return true;
  });
}

std::vector<std::string> Keys(const std::string& file, std::string_view section) {
  std::vector<std::string> keys;
  Document doc;
  if (!Load(file, doc)) return keys;
  size_t h = FindSection(doc, section);
  if (h == std::string::npos) return keys;
  size_t end = SectionEnd(doc, h);
  for (size_t i = h + 1; i < end; ++i)
    if (doc.lines[i].kind == Line::Key) keys.push_back(doc.lines[i].name);
  return keys;
}

std::vector<std::string> Sections(const std::string& file) {
  std::vector<std::string> out;
  Document doc;
  if (!Load(file, doc)) return out;
  for (const Line& l : doc.lines)
    if (l.kind == Line::Section) out.push_back(l.name);
  return out;
}

}  // namespace vxp::ini

namespace {
// Copies a list as NUL-separated names ended by a second NUL, like the Windows call: a
// name is copied whole only while a byte is left over after the list's final NUL; the
// name that does not fit (an exactly fitting one included) is cut to the space left,
// the list ends in a double NUL inside the buffer and the result is size - 2.
DWORD CopyList(const std::vector<std::string>& names, char* out, DWORD size) {
  if (size == 0) return 0;
  if (size == 1) {
    out[0] = 0;
    return 0;
  }
  size_t pos = 0;  // at most size - 2 before each name
  for (const std::string& n : names) {
    const size_t room = size - 1 - pos;  // at least 1: the final NUL's byte
    if (n.size() + 1 >= room) {
      std::string_view cut = vxp::Utf8Prefix(n, room - 1);
      memcpy(out + pos, cut.data(), cut.size());
      pos += cut.size();
      out[pos] = 0;
      out[pos + 1] = 0;
      return size - 2;
    }
    memcpy(out + pos, n.c_str(), n.size() + 1);
    pos += n.size() + 1;
  }
  out[pos] = 0;
  return static_cast<DWORD>(pos);
}
}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* out, DWORD size,
                              const char* file) {
  if (!out || size == 0) return 0;
  std::string path = vxp::ResolveInProgramFolder(file ? file : "");
  if (!section) return CopyList(vxp::ini::Sections(path), out, size);
  if (!key) return CopyList(vxp::ini::Keys(path, section), out, size);
  std::string value = vxp::ini::ReadString(path, section, key, def ? def : "");
  std::string_view cut = vxp::Utf8Prefix(value, size - 1);
  memcpy(out, cut.data(), cut.size());
  out[cut.size()] = 0;
  return static_cast<DWORD>(cut.size());
}

UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
  if (!section || !key) return static_cast<UINT>(def);
  return static_cast<UINT>(vxp::ini::ReadInt(vxp::ResolveInProgramFolder(file ? file : ""), section, key, def));
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
  if (!section || !file) return FALSE;
  std::string path = vxp::ResolveInProgramFolder(file);
  if (!key) return vxp::ini::DeleteSection(path, section) ? TRUE : FALSE;
  if (!value) return vxp::ini::DeleteKey(path, section, key) ? TRUE : FALSE;
  return vxp::ini::WriteString(path, section, key, value) ? TRUE : FALSE;
}
