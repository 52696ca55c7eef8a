// The browser side of IndexedDbPreferenceStore: one IndexedDB database per store, one object store
// "prefs" of binary keys (ArrayBuffer) and values (Uint8Array), so every byte the game writes comes
// back as it was. Writes wait in a batch until commit, which sends them as one transaction and
// commits it at once; IndexedDB runs transactions on the same object store in the order they were
// made, so the database sees the game's writes in order.
mergeInto(LibraryManager.library, {
    $QuorbitalIdb: {
        stores: {},
        bytes: function(ptr, length) { return HEAPU8.slice(ptr, ptr + length); },
        // Runs fn(db) once the database is open; drops it when the database failed to open.
        whenOpen: function(s, fn) {
            if (s.db)
                fn(s.db);
            else if (!s.failed)
                s.waiting.push(fn);
        },
        stamp: function() {
            var d = new Date();
            var two = function(n) { return (n < 10 ? '0' : '') + n; };
            return '' + d.getUTCFullYear() + two(d.getUTCMonth() + 1) + two(d.getUTCDate()) + '-' +
                two(d.getUTCHours()) + two(d.getUTCMinutes()) + two(d.getUTCSeconds());
        },
    },

    quorbital_idb_open__deps: ['$QuorbitalIdb'],
    quorbital_idb_open: function(id, namePtr) {
        var name = UTF8ToString(namePtr);
        var s = {name: name, db: null, failed: false, waiting: [], batch: [], records: [], closed: false};
        QuorbitalIdb.stores[id] = s;
        var fail = function(why) {
            if (s.failed || s.closed) return;
            s.failed = true;
            s.waiting = [];
            console.warn('preference store: IndexedDB ' + name + ': ' + why);
            _quorbital_idb_loaded(id, 0, 0, 0);
        };
        var request;
        try {
            if (typeof indexedDB === 'undefined') {
                fail('not available');
                return;
            }
            request = indexedDB.open(name, 1);
        } catch (e) {
            fail(String(e));
            return;
        }
        request.onupgradeneeded = function() {
            if (!request.result.objectStoreNames.contains('prefs')) request.result.createObjectStore('prefs');
        };
        request.onerror = function() { fail(request.error ? request.error.name : 'open failed'); };
        request.onblocked = function() { fail('blocked by another tab holding an older version'); };
        request.onsuccess = function() {
            var db = request.result;
            if (s.closed) {
                db.close();
                return;
            }
            db.onversionchange = function() { db.close(); };
            var tx;
            try {
                tx = db.transaction('prefs', 'readonly');
            } catch (e) {
                db.close();
                fail(String(e));
                return;
            }
            var store = tx.objectStore('prefs');
            var keys = store.getAllKeys();
            var values = store.getAll();
            tx.oncomplete = function() {
                if (s.closed) return;
                var unreadable = 0;
                for (var i = 0; i < keys.result.length; ++i) {
                    var k = keys.result[i], v = values.result[i];
                    if (k instanceof ArrayBuffer && v instanceof Uint8Array)
                        s.records.push([new Uint8Array(k), v]);
                    else
                        ++unreadable;
                }
                s.raw = [keys.result, values.result];
                s.db = db;
                _quorbital_idb_loaded(id, 1, s.records.length, unreadable);
                s.records = [];
                s.raw = null;
                var waiting = s.waiting;
                s.waiting = [];
                waiting.forEach(function(fn) { fn(db); });
            };
            tx.onerror = function() {
                db.close();
                fail(tx.error ? tx.error.name : 'load failed');
            };
        };
    },

    quorbital_idb_record_length__deps: ['$QuorbitalIdb'],
    quorbital_idb_record_length: function(
        id, index, part) { return QuorbitalIdb.stores[id].records[index][part].length; },

    quorbital_idb_record_copy__deps: ['$QuorbitalIdb'],
    quorbital_idb_record_copy: function(
        id, index, part, into) { HEAPU8.set(QuorbitalIdb.stores[id].records[index][part], into); },

    quorbital_idb_put__deps: ['$QuorbitalIdb'],
    quorbital_idb_put: function(id, key, keyLength, value, valueLength) {
        var s = QuorbitalIdb.stores[id];
        if (s)
            s.batch.push([QuorbitalIdb.bytes(key, keyLength).buffer, QuorbitalIdb.bytes(value, valueLength)]);
    },

    quorbital_idb_remove__deps: ['$QuorbitalIdb'],
    quorbital_idb_remove: function(id, key, keyLength) {
        var s = QuorbitalIdb.stores[id];
        if (s) s.batch.push([QuorbitalIdb.bytes(key, keyLength).buffer, null]);
    },

    quorbital_idb_commit__deps: ['$QuorbitalIdb'],
    quorbital_idb_commit: function(id) {
        var s = QuorbitalIdb.stores[id];
        if (!s || s.batch.length === 0) return;
        var batch = s.batch;
        s.batch = [];
        QuorbitalIdb.whenOpen(s, function(db) {
            var tx = db.transaction('prefs', 'readwrite');
            var store = tx.objectStore('prefs');
            batch.forEach(function(op) {
                if (op[1] === null)
                    store.delete(op[0]);
                else
                    store.put(op[1], op[0]);
            });
            tx.onerror = function() {
                console.warn('preference store: a write failed: ' + (tx.error ? tx.error.name : '?'));
            };
            if (tx.commit) tx.commit();
        });
    },

    // Called only while the load is being handed over, so s.raw holds the table as it was read.
    quorbital_idb_set_aside__deps: ['$QuorbitalIdb'],
    quorbital_idb_set_aside: function(id) {
        var s = QuorbitalIdb.stores[id];
        if (!s || !s.raw) return;
        var keys = s.raw[0], values = s.raw[1];
        var asideName = s.name + '-damaged-' + QuorbitalIdb.stamp();
        var copy = indexedDB.open(asideName, 1);
        copy.onupgradeneeded = function() { copy.result.createObjectStore('prefs'); };
        copy.onsuccess = function() {
            var tx = copy.result.transaction('prefs', 'readwrite');
            var store = tx.objectStore('prefs');
            for (var i = 0; i < keys.length; ++i) store.put(values[i], keys[i]);
            tx.oncomplete = function() { copy.result.close(); };
        };
        console.warn('preference store: records that do not read are kept in the database ' + asideName);
        // Emptied within the open database's order, before the writes that follow.
        var pending = s.db;
        var clear = function(db) {
            var tx = db.transaction('prefs', 'readwrite');
            tx.objectStore('prefs').clear();
            if (tx.commit) tx.commit();
        };
        if (pending)
            clear(pending);
        else
            QuorbitalIdb.whenOpen(s, clear);
    },

    quorbital_idb_close__deps: ['$QuorbitalIdb'],
    quorbital_idb_close: function(id) {
        var s = QuorbitalIdb.stores[id];
        if (!s) return;
        s.closed = true;
        if (s.db) s.db.close();
        delete QuorbitalIdb.stores[id];
    },
});
