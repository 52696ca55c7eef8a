#pragma once
// One run of the game in a browser page: the runtime with the page's platform, store and HTTP, the
// settings, the backend on the page's own origin, and the boot scene, which logs in and then lets
// the game scene in. The browser's counterpart of the desktop's GameSession, without the parts a
// page has no use for (a data directory, an embedded server, backups of a store file).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Runtime.h"

namespace quorbital::web {

struct WebSessionDesc {
    std::string backendUrl;  // the page's origin: the server that serves the page serves the API
    // Platform, audio, store and HTTP of the page.
    engine::RuntimeDesc runtime;
};

class WebSession {
public:
    explicit WebSession(WebSessionDesc desc);
    ~WebSession();
    WebSession(const WebSession&) = delete;
    WebSession& operator=(const WebSession&) = delete;

    // Opens the boot scene; false with a one-line reason when the scene data cannot be used.
    bool Start(std::string& error);

    engine::Runtime& GetRuntime() { return *runtime_; }
    bool InGameScene();

private:
    WebSessionDesc desc_;
    std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace quorbital::web
