// A program's arguments as the suite's programs read them: the first element is the
// program itself. A command-line text is split at blanks and tabs; an argument that
// begins with a double quote runs to the next quote that is followed by white space or
// the end of the line, and loses those two quotes (other quotes stay in the text).
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CCmdLineArgs {
 public:
  // Splits a command-line text.
  explicit CCmdLineArgs(std::string_view commandLine);
  // Takes the arguments the system has already split (main's argc and argv).
  CCmdLineArgs(int argc, const char* const* argv);
  // The elements point into the object's own copy.
  CCmdLineArgs(const CCmdLineArgs&) = delete;
  CCmdLineArgs& operator=(const CCmdLineArgs&) = delete;

  int GetSize() const { return static_cast<int>(m_args.size()); }
  // The argument at `index`; null past the end.
  const char* operator[](int index) const;

 private:
  std::string m_line;  // the copy: arguments separated by NULs
  std::vector<const char*> m_args;
};
