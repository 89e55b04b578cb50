#pragma once
// The native end of the page channel: every text a page posts is parsed,
// judged by the origin of the frame that posted it, and routed to the
// page-load hook, a native module, a plugin or the application's own commands.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/native_module.h"
#include "bridge/page_channel.h"
#include "bridge/page_origin.h"
#include "bridge/reply.h"

namespace tolvane::bridge {

struct PageCall {
  std::shared_ptr<PageChannel> window;
  std::string cmd;
  json::Value payload;
  ReplyHandle reply;
};

using CommandHandler = std::function<void(PageCall)>;
using PageLoadHook = std::function<void(const std::shared_ptr<PageChannel>& window, const std::string& url)>;

class Intake {
 public:
  Intake(Url app_address, std::shared_ptr<const RemoteAccess> remote_access, CommandHandler app_commands,
         ModuleSet modules, PageLoadHook page_loaded = {})
      : app_address_(std::move(app_address)),
        remote_access_(std::move(remote_access)),
        app_commands_(std::move(app_commands)),
        modules_(std::move(modules)),
        page_loaded_(std::move(page_loaded)) {}

  // Main thread: one text posted in `window` by the frame at `frame_address`,
  // which is what the message is judged by.
  void handle(const std::shared_ptr<PageChannel>& window, std::string_view body, std::string_view frame_address) const;

 private:
  Url app_address_;
  std::shared_ptr<const RemoteAccess> remote_access_;
  CommandHandler app_commands_;
  ModuleSet modules_;
  PageLoadHook page_loaded_;
};

}  // namespace tolvane::bridge
