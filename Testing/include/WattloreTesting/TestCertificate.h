// A throwaway self-signed TLS certificate for peers on loopback.
#pragma once

#include <string>

namespace wtest {

struct TestCertificate {
  std::string certFile;  // PEM
  std::string keyFile;   // PEM, unencrypted
};

// A self-signed certificate for "localhost" and 127.0.0.1, valid from an hour ago for
// a day, written into `folder` (with its trailing '/'). Throws on failure.
TestCertificate MakeTestCertificate(const std::string& folder);

}  // namespace wtest
