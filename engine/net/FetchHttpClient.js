// The browser side of FetchHttpClient: one fetch() per request, with an AbortController for the time
// limit and for cancelling. The answer waits here, in parts, until the game's side takes it.
mergeInto(LibraryManager.library, {
  $QuorbitalFetch: {
    requests: {},
    encode: function(text) { return new TextEncoder().encode(text); },
  },

  quorbital_fetch_start__deps: ["$QuorbitalFetch"],
  quorbital_fetch_start: function(id, urlPtr, headersPtr, headersLength, bodyPtr, bodyLength, timeLimitMs,
                                  maxResponseBytes) {
    var url = UTF8ToString(urlPtr);
    var lines = headersLength > 0 ? UTF8ToString(headersPtr, headersLength).split("\n") : [];
    var headers = [];
    for (var i = 0; i + 1 < lines.length; i += 2) headers.push([lines[i], lines[i + 1]]);
    var body = HEAPU8.slice(bodyPtr, bodyPtr + bodyLength);
    var controller = new AbortController();
    var r = {controller: controller, parts: [new Uint8Array(0), new Uint8Array(0), new Uint8Array(0)],
             timedOut: false, aborted: false, finished: false};
    QuorbitalFetch.requests[id] = r;
    var finish = function(status, error) {
      if (r.finished || r.aborted) return;
      r.finished = true;
      clearTimeout(r.timer);
      if (error) r.parts[2] = QuorbitalFetch.encode(error);
      _quorbital_fetch_done(id, status, r.timedOut ? 1 : 0);
    };
    r.timer = setTimeout(function() {
      r.timedOut = true;
      controller.abort();
      finish(0, "timed out after " + (timeLimitMs / 1000) + " s");
    }, timeLimitMs);
    var tooLarge = "response larger than " + maxResponseBytes + " bytes";
    var request;
    try {
      request = fetch(url, {method: "POST", headers: headers, body: body, redirect: "manual",
                            signal: controller.signal, cache: "no-store", credentials: "same-origin"});
    } catch (e) {
      setTimeout(function() { finish(0, "cannot start a request: " + e.message); }, 0);
      return;
    }
    request.then(function(response) {
      if (response.type === "opaqueredirect" || (response.status >= 300 && response.status < 400)) {
        controller.abort();
        finish(0, "the server answered with a redirect, which is not followed");
        return;
      }
      var length = response.headers.get("content-length");
      if (length !== null && Number(length) > maxResponseBytes) {
        controller.abort();
        finish(0, tooLarge);
        return;
      }
      var lines = "";
      response.headers.forEach(function(value, name) { lines += name + ": " + value + "\n"; });
      return response.arrayBuffer().then(function(buffer) {
        if (buffer.byteLength > maxResponseBytes) { finish(0, tooLarge); return; }
        r.parts[0] = new Uint8Array(buffer);
        r.parts[1] = QuorbitalFetch.encode(lines);
        finish(response.status, null);
      });
    }).catch(function(e) {
      var cause = e && e.cause && e.cause.code ? " (" + e.cause.code + ")" : "";
      finish(0, "no answer: " + (e && e.message ? e.message : String(e)) + cause);
    });
  },

  quorbital_fetch_abort__deps: ["$QuorbitalFetch"],
  quorbital_fetch_abort: function(id) {
    var r = QuorbitalFetch.requests[id];
    if (!r) return;
    r.aborted = true;
    clearTimeout(r.timer);
    r.controller.abort();
    delete QuorbitalFetch.requests[id];
  },

  quorbital_fetch_part_length__deps: ["$QuorbitalFetch"],
  quorbital_fetch_part_length: function(id, part) {
    var r = QuorbitalFetch.requests[id];
    return r ? r.parts[part].length : 0;
  },

  quorbital_fetch_part_copy__deps: ["$QuorbitalFetch"],
  quorbital_fetch_part_copy: function(id, part, into) {
    var r = QuorbitalFetch.requests[id];
    if (r) HEAPU8.set(r.parts[part], into);
  },

  quorbital_fetch_forget__deps: ["$QuorbitalFetch"],
  quorbital_fetch_forget: function(id) { delete QuorbitalFetch.requests[id]; },
});
