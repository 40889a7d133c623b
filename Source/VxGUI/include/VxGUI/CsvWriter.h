// Comma-separated files the lists export: chosen through the prompt's save dialog,
// written in UTF-8 without a byte-order mark, one CRLF line per row.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace vxgui {

class CCsvWriter {
 public:
  static constexpr const char* kFilter = "All Files (*);;Excel (*.csv)";

  CCsvWriter() = default;
  ~CCsvWriter();
  CCsvWriter(const CCsvWriter&) = delete;
  CCsvWriter& operator=(const CCsvWriter&) = delete;

  // The save dialog with the export filter; the chosen path made a .csv path, nothing
  // when the user cancels.
  static std::optional<std::string> AskFileName(const std::string& title, const std::string& fileName = "");
  // `path` with ".csv" appended unless ".csv" or ".CSV" occurs anywhere in it.
  static std::string WithCsvExtension(const std::string& path);

  // Creates the file, replacing one that exists. False when it cannot be created.
  bool Create(const std::string& path);
  // Create, and when it fails the box "Save files:<path>-->Fail！" (translated).
  bool CreateOrTell(const std::string& path);
  // The cells joined by commas as they are (no quoting: a comma in a cell makes a
  // column), then CR LF. False when nothing is open or the write failed.
  bool WriteLine(const std::vector<std::string>& cells);
  // False when a write or the close failed.
  bool Close();

 private:
  FILE* m_file = nullptr;
  bool m_failed = false;
};

}  // namespace vxgui
