/*
 * Serves app asset requests: handle finds the asset with fallbacks, decodes HTML as lossy UTF-8,
 * rewrites it under a configured content security policy, and adds headers, failing on a missing
 * asset or an unsendable header; answer turns that result into what the web view receives, a bare
 * 404 for any failure.
 */
#include "webview/app_scheme/app_scheme_handler.h"

#include <optional>

#include "base/utf8.h"
#include "bridge/random_ids.h"
#include "webview/app_scheme/asset_path.h"
#include "webview/app_scheme/mime_type.h"

namespace tolvane::app_scheme {

// An empty nonce source is replaced by bridge::random_u64, so next_nonce_ is always callable.
AppSchemeHandler::AppSchemeHandler(std::string window_origin, std::shared_ptr<const AppSettings> settings,
                                   DiagnosticSink diagnostics, NonceSource next_nonce)
    : window_origin_(std::move(window_origin)),
      settings_(std::move(settings)),
      diagnostics_(std::move(diagnostics)),
      next_nonce_(next_nonce ? std::move(next_nonce) : NonceSource(bridge::random_u64)) {}

Result<SchemeResponse, HandlerFailure> AppSchemeHandler::handle(std::string_view request_url) const {
  const std::string path = asset_path(request_url);
  auto found = find_asset(settings_->assets, path, diagnostics_);
  if (!found) return unexpected(HandlerFailure{HandlerFailure::Kind::asset_not_found, found.error()});

  SchemeResponse response;
  std::string body = std::move(found->bytes);
  std::optional<std::string> policy;  // only HTML assets under a configured policy get one
  // The test uses the found key, not the request path, so a fallback to index.html is handled as
  // HTML even when the path has no extension.
  if (found->key.ends_with(".html")) {
    body = utf8_lossy(body);
    if (const auto& csp = settings_->security.csp) {
      policy = apply_html_policy(body, *csp, settings_->security.disable_asset_csp_modification,
                                 csp_hashes_for(settings_->assets, found->key), next_nonce_);
    }
  }

  response.headers.emplace_back("Access-Control-Allow-Origin", window_origin_);
  // The MIME type is judged from the final body and the requested path.
  response.mime_type = asset_mime_type(body, path);
  if (policy) response.headers.emplace_back("Content-Security-Policy", std::move(*policy));
  // Every header, including the policy just built, is checked before the body is moved in; one bad
  // value fails the whole response.
  for (const auto& [name, value] : response.headers) {
    if (!is_valid_header(name, value)) {
      return unexpected(HandlerFailure{HandlerFailure::Kind::invalid_header, "header value cannot be sent: " + name});
    }
  }
  response.body = std::move(body);
  return response;
}

SchemeResponse AppSchemeHandler::answer(std::string_view request_url) const {
  auto handled = handle(request_url);
  // Either failure kind gives the same bare 404 and its message is dropped.
  if (!handled) return not_found_answer();

  SchemeResponse answer;
  answer.status = handled->status;
  answer.version = handled->version;
  answer.mime_type = handled->mime_type;
  answer.headers.emplace_back("content-type", handled->mime_type);
  // The length is the byte count after any policy rewrite of HTML.
  answer.headers.emplace_back("content-length", std::to_string(handled->body.size()));
  answer.headers.insert(answer.headers.end(), handled->headers.begin(), handled->headers.end());
  answer.body = std::move(handled->body);
  return answer;
}

SchemeResponse not_found_answer() {
  SchemeResponse answer;
  answer.status = 404;
  return answer;
}

}  // namespace tolvane::app_scheme
