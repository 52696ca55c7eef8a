#include "app/web/WebDeviceBridge.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace quorbital::web {

namespace {

// Reads the kept identifier, or makes one from the browser's cryptographic random numbers and
// keeps it. Without storage (a private window that refuses it) the identifier holds for the page.
// clang-format off (JavaScript)
EM_JS(char*, QuorbitalDeviceId, (), {
    var key = "quorbital.deviceId";
    var id = null;
    try {
        id = window.localStorage.getItem(key);
    } catch (e) {
    }
    if (!id || id.length != 32 ||
        id.split("").some(function(c) { return "0123456789abcdef".indexOf(c) < 0; })) {
        var bytes = new Uint8Array(16);
        crypto.getRandomValues(bytes);
        id = Array.prototype.map
                 .call(
                     bytes, function(b) { return (b + 256).toString(16).slice(1); })
                 .join("");
        try {
            window.localStorage.setItem(key, id);
        } catch (e) {
        }
    }
    var size = lengthBytesUTF8(id) + 1;
    var out = _malloc(size);
    stringToUTF8(id, out, size);
    return out;
});

EM_JS(char*, QuorbitalBrowserText, (int what), {
    var text = "";
    if (what == 0) text = (navigator.language || "en-US").replace("-", "_") + ".UTF-8";
    if (what == 1) text = navigator.platform || "Web";
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

EM_JS(int, QuorbitalOnline, (), { return navigator.onLine ? 1 : 0; });
// clang-format on

std::string Take(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

}  // namespace

std::string WebDeviceBridge::DeviceId() {
    if (deviceId_.empty()) deviceId_ = Take(QuorbitalDeviceId());
    return deviceId_;
}

std::string WebDeviceBridge::System() {
    return Take(QuorbitalBrowserText(1));
}

std::string WebDeviceBridge::Locale() {
    return Take(QuorbitalBrowserText(0));
}

bool WebDeviceBridge::NetworkUp() {
    return QuorbitalOnline() != 0;
}

}  // namespace quorbital::web
