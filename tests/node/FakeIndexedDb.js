// A small IndexedDB in memory for checking the store's browser side under Node, which has none:
// databases of object stores keyed by binary keys, requests answered and transactions completed
// later on the event loop, in the order they were made. A database named "broken" fails to open.
// Module.fakeIndexedDb.databases[name][store] is a Map from the key's hex to [key, value].
(function() {
  var later = function(fn) { setTimeout(fn, 0); };
  var hex = function(key) {
    if (!(key instanceof ArrayBuffer)) return "k:" + String(key);
    return Array.prototype.map.call(new Uint8Array(key), function(b) { return (b + 256).toString(16).slice(1); }).join("");
  };
  var databases = {};
  var queue = [];
  var running = false;
  var runQueue = function() {
    if (running || queue.length === 0) return;
    running = true;
    later(function() {
      var tx = queue.shift();
      tx.ops.forEach(function(op) { op(); });
      running = false;
      if (tx.oncomplete) tx.oncomplete();
      runQueue();
    });
  };
  var Request = function() { this.result = undefined; this.error = null; };
  var makeDb = function(name) {
    var stores = databases[name];
    return {
      objectStoreNames: {contains: function(s) { return s in stores; }},
      createObjectStore: function(s) { stores[s] = new Map(); },
      close: function() {},
      transaction: function(storeName, mode) {
        if (!(storeName in stores)) throw new Error("NotFoundError");
        var tx = {ops: [], oncomplete: null, onerror: null, commit: function() {}};
        var table = stores[storeName];
        var ask = function(fn) { var r = new Request(); tx.ops.push(function() { r.result = fn(); }); return r; };
        tx.objectStore = function() {
          return {
            getAllKeys: function() { return ask(function() { return Array.from(table.values()).map(function(e) { return e[0]; }); }); },
            getAll: function() { return ask(function() { return Array.from(table.values()).map(function(e) { return e[1]; }); }); },
            put: function(value, key) { return ask(function() { table.set(hex(key), [key, value]); }); },
            delete: function(key) { return ask(function() { table.delete(hex(key)); }); },
            clear: function() { return ask(function() { table.clear(); }); },
          };
        };
        queue.push(tx);
        runQueue();
        return tx;
      },
    };
  };
  globalThis.indexedDB = {
    open: function(name, version) {
      var request = new Request();
      later(function() {
        if (name === "broken") {
          request.error = {name: "UnknownError"};
          if (request.onerror) request.onerror();
          return;
        }
        var fresh = !(name in databases);
        if (fresh) databases[name] = {};
        request.result = makeDb(name);
        if (fresh && request.onupgradeneeded) request.onupgradeneeded();
        if (request.onsuccess) request.onsuccess();
      });
      return request;
    },
  };
  Module.fakeIndexedDb = {databases: databases, hex: hex};
  // A database with one record that does not read ("gems" of an unknown type) beside one that does.
  var bytes = function(text) { return new TextEncoder().encode(text); };
  databases["seeded"] = {prefs: new Map([
    [hex(bytes("coins").buffer), [bytes("coins").buffer, bytes("i40")]],
    [hex(bytes("gems").buffer), [bytes("gems").buffer, bytes("q7")]],
  ])};
})();
