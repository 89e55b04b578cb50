#pragma once
// Answers the web view's requests to bridge://localhost/... from the asset
// table compiled into the application. One handler per window, bound to that
// window's origin; it keeps nothing between requests.

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "settings/app_settings.h"
#include "webview/app_scheme/asset_lookup.h"
#include "webview/app_scheme/content_security_policy.h"
#include "webview/app_scheme/scheme_response.h"

namespace tolvane::app_scheme {

struct HandlerFailure {
  enum class Kind { asset_not_found, invalid_header };
  Kind kind;
  std::string message;
};

class AppSchemeHandler {
 public:
  // The not-found line goes to `diagnostics`; nonces come from `next_nonce`
  // (the system's random source unless a test gives its own).
  AppSchemeHandler(std::string window_origin, std::shared_ptr<const AppSettings> settings,
                   DiagnosticSink diagnostics = standard_error_sink(), NonceSource next_nonce = {});

  // The asset for the URL with its headers (Access-Control-Allow-Origin, and
  // Content-Security-Policy for an HTML asset under a configured policy),
  // MIME type and body.
  Result<SchemeResponse, HandlerFailure> handle(std::string_view request_url) const;

  // What the web view is sent: on success the status, "content-type",
  // "content-length" and then the response's own headers, with the body; on
  // failure 404 with no headers and no body.
  SchemeResponse answer(std::string_view request_url) const;

 private:
  std::string window_origin_;
  std::shared_ptr<const AppSettings> settings_;
  DiagnosticSink diagnostics_;
  NonceSource next_nonce_;
};

// Status 404, no headers, no body: also the answer to a request the web view
// could not hand over.
SchemeResponse not_found_answer();

}  // namespace tolvane::app_scheme
