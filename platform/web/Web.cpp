/*
 * Decides by plain string checks, without parsing or decoding the address, whether WebOpener::open
 * hands it on to launch.
 */
#include "web/Web.h"

namespace eng {

bool isSafeHttpsUrl(const std::string& url) {
  const std::string scheme = "https://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  const size_t hostEnd = url.find_first_of("/?#", scheme.size());
  // Without a /, ? or # the host runs to the end; a port stays part of it.
  const std::string host =
      url.substr(scheme.size(), hostEnd == std::string::npos ? std::string::npos : hostEnd - scheme.size());
  if (host.empty() || host.find('@') != std::string::npos) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '<' || c == '>' || c == '`') return false;
  return true;
}

}  // namespace eng
