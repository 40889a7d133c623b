// The display-control libraries the diagram pages host, as a test or benchmark sets
// them up: `modules` (the build's files, comma-separated) copied into `folder` (the
// program folder, ending in '/') and their classes registered there.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "ControlKit/ControlRegistry.h"
#include "Controls.h"

namespace diagtest {

inline bool InstallControlLibraries(const std::string& modules, const std::string& folder) {
  std::error_code error;
  for (size_t at = 0; at <= modules.size();) {
    size_t end = modules.find(',', at);
    if (end == std::string::npos) end = modules.size();
    const std::filesystem::path file = modules.substr(at, end - at);
    if (!std::filesystem::copy_file(file, folder + file.filename().string(),
                                    std::filesystem::copy_options::overwrite_existing, error))
      return false;
    at = end + 1;
  }
  using namespace WtxPemtic;
  const std::pair<const char*, const char*> classes[] = {
      {CLSID_LEFTTOPPIPE, "ConduitView"}, {CLSID_RIGHTTOPPIPE, "ConduitView"}, {CLSID_VERPIPE, "ConduitView"},
      {CLSID_FLIPIMAGE, "FlipImage"},     {CLSID_ARROW, "Arrow"},              {CLSID_UPSBATTERY, "PowerDial"},
      {CLSID_UPSGENERIC, "PowerDial"},    {CLSID_KEYPANEL, "KeyPanel"}};
  for (auto [clsid, library] : classes)
    if (!CControlRegistry::WriteKeys(clsid, "", library)) return false;
  return true;
}

}  // namespace diagtest
