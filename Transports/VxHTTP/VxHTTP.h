// A small HTTP client: downloads a URL into a local text file and posts form data.
// Each call makes its own connection. Redirects are not followed, only http and https
// are spoken (certificates verified), and the proxy comes from the environment
// (http_proxy, https_proxy, no_proxy). Watch lines go to the module "VxHTTP.dll"; they
// never hold a URL's user part or query, nor the posted form.
#pragma once

#include <memory>

namespace vxp::http {
class StopSignal;
}

class CVxHTTP {
 public:
  CVxHTTP();
  virtual ~CVxHTTP();
  // The copy has its own stop state.
  CVxHTTP(const CVxHTTP& other);
  CVxHTTP& operator=(const CVxHTTP& other);

  // Stores the body of `url` in `localFile` ("temp.htm" when empty; a relative name is
  // taken in the program folder), line ends as "\n". 1 when the server answered with a
  // status from 200 to 299 and the file was written; an existing file is replaced only
  // then.
  int GetHttp(const char* url, const char* localFile);
  // Sends one HTTP/1.0 POST of `formData` (form-encoded by the caller) and logs the
  // answer. 1 when the server answered with a status from 200 to 299.
  int PostHttp(const char* url, const char* formData);

  // May be called from any thread: a transfer in progress ends at once with failure,
  // and so does every later one.
  void Stop();

 private:
  // There is no dial-up setting to switch off here: does nothing and returns 0.
  long DisableAutoDial();

  std::unique_ptr<vxp::http::StopSignal> m_pStop;
};
