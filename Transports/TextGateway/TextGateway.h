// Sends a short message through an SMS gateway on a web server: one HTTP GET whose
// query carries the gateway account, the phone number and the text, either in the
// built-in layout or in an administrator's template. The gateway host may be given
// as "host[:port]" (http) or with its scheme ("https://host[:port]"; certificates are
// verified). The class logs nothing: its URLs carry the account password.
#pragma once

#include <memory>

class CTextGatewayImpl;

class CTextGateway {
 public:
  CTextGateway();
  // The same, then InitGateway with the four values (its result is dropped).
  CTextGateway(const char* host, const char* user, const char* password, const char* templ);
  virtual ~CTextGateway();
  // A copy has the same settings and its own connection and stop state.
  CTextGateway(const CTextGateway& other);
  CTextGateway& operator=(const CTextGateway& other);

  // Stores the gateway. `templ` is the query layout with exactly four "%s" (user,
  // password, phone, text, in this order) and no "%d"; every other '%' is literal text.
  // A null template selects the built-in layout. The password may be in its protected
  // form. 1 when stored; 0 for an empty host, a template that breaks the rule or a
  // protected password that cannot be read, and then nothing changes.
  int InitGateway(const char* host, const char* user, const char* password, const char* templ);
  // Sends one message; 1 when the gateway answered with a status from 200 to 299.
  int SendMsg(const char* phone, const char* text, int ack, int sendsp, int sendmax);

  // May be called from any thread: a request in progress ends at once with failure,
  // and so does every later one.
  void Stop();

 private:
  std::unique_ptr<CTextGatewayImpl> m_pImpl;
};
