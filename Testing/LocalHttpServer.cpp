#include "WattloreTesting/LocalHttpServer.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "WattloreTesting/PythonPeer.h"
#include "WattloreTesting/TestCertificate.h"
#include "WattloreTesting/TestSupport.h"

namespace wtest {
namespace {

std::vector<std::pair<std::string, std::string>> Pairs(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t a = text.find('\0', pos);
    if (a == std::string::npos) break;
    size_t b = text.find('\0', a + 1);
    if (b == std::string::npos) break;
    out.emplace_back(text.substr(pos, a - pos), text.substr(a + 1, b - a - 1));
    pos = b + 1;
  }
  return out;
}

void Put(const std::string& file, const std::string& content) {
  FILE* f = fopen(file.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + file);
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
}

}  // namespace

std::string LocalHttpServer::Request::Header(const std::string& name) const {
  for (const std::string& h : headers) {
    size_t colon = h.find(':');
    if (colon == name.size() && strncasecmp(h.c_str(), name.c_str(), colon) == 0)
      return h.substr(colon + 1 + (colon + 1 < h.size() && h[colon + 1] == ' '));
  }
  return {};
}

LocalHttpServer::LocalHttpServer(const std::string& folder, const Options& options) : folder_(folder + "http/") {
  std::filesystem::create_directories(folder_ + "response");
  std::vector<std::string> args = {"--folder", folder_};
  if (options.tls) args.insert(args.end(), {"--cert", options.tls->certFile, "--key", options.tls->keyFile});
  peer_ = std::make_unique<PythonPeer>("http_server.py", args, "is python3 installed?");
}

LocalHttpServer::~LocalHttpServer() = default;

uint16_t LocalHttpServer::Port() const { return peer_->Port(); }

std::string LocalHttpServer::Authority() const { return "127.0.0.1:" + std::to_string(Port()); }

namespace {

void WriteAnswer(const std::string& dir, int status, const std::string& body, const std::vector<std::string>& headers) {
  std::string lines;
  for (const std::string& h : headers) lines += h + "\n";
  // The body and headers first: the status file is what a request reads first.
  Put(dir + "body", body);
  Put(dir + "headers", lines);
  Put(dir + "status", std::to_string(status));
}

}  // namespace

void LocalHttpServer::Respond(int status, const std::string& body, const std::vector<std::string>& headers) {
  WriteAnswer(folder_ + "response/", status, body, headers);
}

void LocalHttpServer::RespondAt(const std::string& path, int status, const std::string& body,
                                const std::vector<std::string>& headers) {
  static const char kHex[] = "0123456789abcdef";
  std::string name;
  for (unsigned char c : path) {
    name += kHex[c >> 4];
    name += kHex[c & 15];
  }
  std::string dir = folder_ + "response/paths/" + name + "/";
  std::filesystem::create_directories(dir);
  WriteAnswer(dir, status, body, headers);
}

void LocalHttpServer::Hang() { Put(folder_ + "response/hang", ""); }

std::vector<LocalHttpServer::Request> LocalHttpServer::Requests(size_t count, std::chrono::milliseconds timeout) {
  if (count > 0) WaitFor([&] { return std::filesystem::exists(folder_ + std::to_string(count)); }, timeout);
  std::vector<Request> out;
  for (int n = 1;; ++n) {
    std::string dir = folder_ + std::to_string(n) + "/";
    if (!std::filesystem::exists(dir)) break;
    Request r;
    r.line = ReadWholeFile(dir + "request");
    r.headers = SplitLines(ReadWholeFile(dir + "headers"));
    r.body = ReadWholeFile(dir + "body");
    r.params = Pairs(ReadWholeFile(dir + "params"));
    r.form = Pairs(ReadWholeFile(dir + "form"));
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace wtest
