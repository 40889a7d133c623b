#include "VxPlatform/Internet.h"

#include <curl/curl.h>

#include <memory>

namespace vxp::http {
namespace {

void GlobalInit() {
  static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)done;
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

struct BodySink {
  CURL* easy;
  const Request* request;
  bool refused = false;
  bool started = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(sink->easy, CURLINFO_RESPONSE_CODE, &status);
  if (!sink->started) {
    sink->started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(sink->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (sink->request->onHeaders && !sink->request->onHeaders(status, static_cast<long long>(length))) {
      sink->refused = true;
      return 0;
    }
  }
  if (!sink->request->onBody) return n;
  if (!sink->request->onBody(status, std::string_view(data, n))) {
    sink->refused = true;
    return 0;  // CURLE_WRITE_ERROR ends the transfer
  }
  return n;
}

long Seconds(std::chrono::milliseconds ms) {
  return static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, (ms.count() + 999) / 1000));
}

std::string Part(CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(u, part, &text, flags) != CURLUE_OK || !text) return {};
  std::string out = text;
  curl_free(text);
  return out;
}

std::unique_ptr<CURLU, UrlDeleter> ParseUrl(const std::string& url) {
  GlobalInit();
  // libcurl reads "http:///x" as the host "x"; such a URL names no server.
  size_t authority = url.find("://");
  if (authority == std::string::npos || url.compare(authority + 3, 1, "/") == 0) return nullptr;
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return nullptr;
  std::string scheme = Part(u.get(), CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https") return nullptr;
  if (Part(u.get(), CURLUPART_HOST).empty()) return nullptr;
  return u;
}

}  // namespace

// Registers the running transfer with its stop signal for the scope's life, so Stop
// can wake it; tells whether the signal was already given.
class TransferScope {
 public:
  TransferScope(StopSignal* stop, CURLM* multi) : stop_(stop) {
    if (!stop_) return;
    std::lock_guard<std::mutex> g(stop_->m_);
    stop_->multi_ = multi;
  }
  ~TransferScope() {
    if (!stop_) return;
    std::lock_guard<std::mutex> g(stop_->m_);
    stop_->multi_ = nullptr;
  }
  bool Stopped() const { return stop_ && stop_->Stopped(); }

 private:
  StopSignal* stop_;
};

void StopSignal::Stop() {
  std::lock_guard<std::mutex> g(m_);
  stopped_ = true;
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

Result Perform(const Request& request, StopSignal* stop) {
  Result result;
  GlobalInit();
  if (stop && stop->Stopped()) {
    result.stopped = true;
    result.code = CURLE_ABORTED_BY_CALLBACK;
    result.error = "stopped";
    return result;
  }
  if (!ParseUrl(request.url)) {
    result.code = CURLE_URL_MALFORMAT;
    result.error = "not an http or https URL";
    return result;
  }
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  CURLM* multi = curl_multi_init();
  if (!easy || !multi) {
    if (multi) curl_multi_cleanup(multi);
    result.code = CURLE_OUT_OF_MEMORY;
    result.error = "out of memory";
    return result;
  }
  CURL* e = easy.get();
  BodySink sink{e, &request};
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const std::string& h : request.headers) {
    curl_slist* l = curl_slist_append(headers.get(), h.c_str());
    if (!l) break;
    headers.release();
    headers.reset(l);
  }
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, Seconds(request.idleTimeout));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
  if (!request.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, request.caFile.c_str());
  if (!request.userAgent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, request.userAgent.c_str());
  if (request.http10) curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  if (request.post) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
  }
  if (headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

  CURLcode code = CURLE_FAILED_INIT;
  curl_multi_add_handle(multi, e);
  {
    TransferScope scope(stop, multi);
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      if (scope.Stopped()) {
        result.stopped = true;
        code = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      if (running == 0) {
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left))
          if (m->msg == CURLMSG_DONE) code = m->data.result;
        break;
      }
      if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
    }
  }
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.status);
  curl_multi_remove_handle(multi, e);
  curl_multi_cleanup(multi);

  result.completed = code == CURLE_OK;
  result.code = static_cast<int>(code);
  if (result.stopped)
    result.error = "stopped";
  else if (sink.refused)
    result.error = "the response was refused";
  else if (code != CURLE_OK)
    result.error = error[0] ? error : curl_easy_strerror(code);
  return result;
}

std::string PercentEncode(std::string_view text, bool form) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else if (form && c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<Url> SplitUrl(const std::string& url) {
  auto u = ParseUrl(url);
  if (!u) return std::nullopt;
  Url out;
  out.scheme = Part(u.get(), CURLUPART_SCHEME);
  out.host = Part(u.get(), CURLUPART_HOST);
  out.port = std::atoi(Part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).c_str());
  out.object = Part(u.get(), CURLUPART_PATH);
  std::string query = Part(u.get(), CURLUPART_QUERY);
  if (!query.empty()) out.object += "?" + query;
  return out;
}

std::string LoggableUrl(const std::string& url) {
  auto u = ParseUrl(url);
  if (!u) return "<invalid URL>";
  std::string out = Part(u.get(), CURLUPART_SCHEME) + "://" + Part(u.get(), CURLUPART_HOST);
  std::string port = Part(u.get(), CURLUPART_PORT);
  if (!port.empty()) out += ":" + port;
  return out + Part(u.get(), CURLUPART_PATH);
}

}  // namespace vxp::http
