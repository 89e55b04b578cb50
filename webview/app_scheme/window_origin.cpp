#include "webview/app_scheme/window_origin.h"

namespace tolvane::app_scheme {

std::string window_origin(const Url& start_url) {
  if (start_url.scheme() == "data") return "null";
  std::string origin = start_url.scheme() + "://" + start_url.host();
  if (start_url.port()) origin += ":" + std::to_string(*start_url.port());
  return origin;
}

}  // namespace tolvane::app_scheme
