#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VxPlatform/CmdLineArgs.h"

namespace {

std::vector<std::string> Split(const CCmdLineArgs& args) {
  std::vector<std::string> out;
  for (int i = 0; i < args.GetSize(); ++i) out.emplace_back(args[i]);
  return out;
}

TEST(CmdLineArgs, SplitsATextByItsQuoteRules) {
  using V = std::vector<std::string>;
  struct Case {
    const char* line;
    V args;
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {"prog", {"prog"}},
      {"  prog   one\ttwo  ", {"prog", "one", "two"}},
      {"\"/opt/my dir/prog\" name 8", {"/opt/my dir/prog", "name", "8"}},
      {"prog \"a b\"\t\"c\"", {"prog", "a b", "c"}},
      {"prog \"\" x", {"prog", "", "x"}},
      // A quote not followed by white space stays; the argument runs on to one that is.
      {"prog \"say \"hi\"there\" z", {"prog", "say \"hi\"there", "z"}},
      {"prog \"say \"hi\" there\"", {"prog", "say \"hi", "there\""}},
      {"prog \"open to the end", {"prog", "open to the end"}},
      // Quotes inside an unquoted argument are plain characters.
      {"prog a\"b c\"", {"prog", "a\"b", "c\""}},
  };
  for (const auto& c : cases) {
    CCmdLineArgs args(c.line);
    EXPECT_EQ(Split(args), c.args) << "line: [" << c.line << "]";
  }
}

TEST(CmdLineArgs, KeepsArgumentsTheSystemSplit) {
  const char* argv[] = {"/usr/bin/prog", "two words", "\"q\"", ""};
  CCmdLineArgs args(4, argv);
  EXPECT_EQ(Split(args), (std::vector<std::string>{"/usr/bin/prog", "two words", "\"q\"", ""}));
  EXPECT_EQ(args[4], nullptr);
  EXPECT_EQ(args[-1], nullptr);
}

}  // namespace
