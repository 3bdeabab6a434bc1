// settings/proxy_settings.h: one proxy record, as kept for HTTP (section "Proxy") and FTP
// (section "ProxyFTP").
#pragma once

#include <string>

namespace qs {

struct TProxySettings {
  bool Use = false;   // use a proxy server
  std::string Server; // proxy host
  std::string Port;   // proxy port, as text
  std::string Bypass; // hosts that go direct: file-name masks separated by ";"
  bool Login = false; // the proxy requires a login
  std::string Username;
  std::string Password; // stored in clear

  bool operator==(const TProxySettings&) const = default;
};

} // namespace qs
