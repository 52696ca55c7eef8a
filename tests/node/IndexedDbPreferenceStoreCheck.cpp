// The browser's store under Node on a small IndexedDB in memory (FakeIndexedDb.js): values come back
// after a reload byte for byte, a database with records that do not read is set aside and the store
// starts with what reads, and a database that cannot be opened leaves the store in memory. Loading is
// asynchronous, so the checks run as frames of a main loop and end the program with the number of
// failures as its exit status.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/store/IndexedDbPreferenceStore.h"

namespace {

using engine::IndexedDbPreferenceStore;

int failures = 0;
int frames = 0;
int step = 0;
std::unique_ptr<IndexedDbPreferenceStore> store;
const std::string kBinary("a\0\xff\n", 4);

void Check(bool ok, const char* what) {
    if (ok) return;
    std::printf("FAILED step %d: %s\n", step, what);
    ++failures;
}

int ScriptInt(const char* script) {
    return emscripten_run_script_int(script);
}

void Open(const char* name) {
    store = std::make_unique<IndexedDbPreferenceStore>(
        engine::IndexedDbPreferenceStoreDesc{.databaseName = name});
}

void Frame() {
    ++frames;
    if (frames > 2000) {
        Check(false, "the checks did not finish");
        step = 99;
    }
    if (store && !store->IsLoaded() && step < 99) return;
    switch (step) {
        case 0:
            Open("fresh");
            step = 1;
            break;
        case 1:
            Check(store->IsPersistent(), "a fresh database opens");
            Check(store->Keys().empty(), "a fresh database is empty");
            store->SetInt("coins", 5);
            store->SetString("name", kBinary);
            {
                engine::PreferenceWriteGroup group(*store);
                store->SetFloat("speed", 1.5f);
                store->SetDouble("rate", 0.1);
                store->DeleteKey("coins");
            }
            store->SetInt("coins", -7);
            store->SetInt("gone", 1);
            store->DeleteKey("gone");
            store.reset();  // the page is closed
            Open("fresh");  // and opened again
            step = 2;
            break;
        case 2:
            Check(store->GetInt("coins") == -7, "an integer comes back");
            Check(store->GetString("name") == kBinary, "a text comes back byte for byte");
            Check(store->GetFloat("speed") == 1.5f, "a float comes back");
            Check(store->GetDouble("rate") == 0.1, "a double comes back");
            Check(!store->HasKey("gone"), "a deleted key stays deleted");
            store.reset();
            Open("seeded");
            step = 3;
            break;
        case 3:
            Check(store->IsPersistent(), "a database with damaged records opens");
            Check(store->GetInt("coins") == 40, "the record that reads is kept");
            Check(!store->HasKey("gems"), "the record that does not read is dropped");
            store.reset();
            step = 4;
            break;
        case 4:
            // Give the set-aside copy's transaction a few frames to land, then look at the databases.
            if (frames % 20 != 0) break;
            Check(ScriptInt("Object.keys(Module.fakeIndexedDb.databases).filter(function(n) {"
                            " return /^seeded-damaged-\\d{8}-\\d{6}$/.test(n); }).length") == 1,
                  "one copy apart, named with the moment");
            Check(
                ScriptInt(
                    "(function(){ var d = Module.fakeIndexedDb.databases; for (var n in d)"
                    " if (n.indexOf('seeded-damaged-') === 0) return d[n].prefs.size; return -1; })()") == 2,
                "the copy apart holds both records as they were");
            Check(ScriptInt("Module.fakeIndexedDb.databases.seeded.prefs.size") == 1,
                  "the database holds only what reads");
            Open("broken");
            step = 5;
            break;
        case 5:
            Check(!store->IsPersistent(), "a database that cannot be opened leaves the store in memory");
            store->SetInt("coins", 3);
            Check(store->GetInt("coins") == 3, "the store in memory works");
            store.reset();
            step = 99;
            break;
        default:
            std::printf("%d failed\n", failures);
            emscripten_force_exit(failures);
    }
}

}  // namespace

int main() {
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
