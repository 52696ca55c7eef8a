// The web page's files served beside the API: what is served, what is refused, and the headers a
// browser relies on (types, caching, HEAD, gzip), both directly and over loopback HTTP.
#include "backend/StaticFiles.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BackendTestSupport.h"
#include "WireClient.h"
#include "backend/BackendServer.h"

namespace backend::test {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, so callers can name nested files directly. The stream is a
// temporary that closes at the end of its statement, so the bytes are on file before the next step
// reads them. An existing file is replaced, which the changed-tag test relies on.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// dir/www is served; dir/secret.txt and dir/private/ lie beside it, reachable only by escaping.
class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        www_ = fs::path(dir_.Path()) / "www";
        Write(www_ / "index.html", "<!doctype html>page");
        Write(www_ / "quorbital.js", "var Module;");
        // The length is given because the bytes begin with a NUL; built from the bare literal, the
        // string would end there and be empty.
        Write(www_ / "quorbital.wasm", std::string("\0asm\1\0\0\0", 8));
        // The caching test expects a long lifetime for this name and revalidation for the plain
        // one above.
        Write(www_ / "quorbital.0123abcd.wasm", "hashed");
        Write(www_ / "sub" / "a.txt", "in sub");
        Write(www_ / "sub" / "index.html", "sub page");
        Write(www_ / ".hidden", "hidden");
        Write(fs::path(dir_.Path()) / "secret.txt", "SECRET");
        Write(fs::path(dir_.Path()) / "private" / "key.txt", "SECRET");
        // These two links have harmless names inside www but lead to files outside it, so checking
        // the text of the request path is not enough to refuse them. alias.html is the
        // counterpart: a link whose target lies inside and which must still be served.
        fs::create_symlink(fs::path(dir_.Path()) / "secret.txt", www_ / "out.txt");
        fs::create_symlink(fs::path(dir_.Path()) / "private", www_ / "outdir");
        fs::create_symlink("../secret.txt", www_ / "sub" / "up.txt");
        fs::create_symlink("index.html", www_ / "alias.html");
    }

    // Hands the path to Serve exactly as written, with no HTTP client or server in between that
    // could tidy up dots, escapes or odd bytes first.
    ApiResponse Get(const std::string& path, const std::string& method = "GET") {
        StaticFiles files(www_.string());
        ApiRequest request;
        request.method = method;
        request.path = path;
        return files.Serve(request);
    }

    TempDir dir_;
    fs::path www_;
};

TEST_F(StaticFilesTest, ServesFilesInsideTheFolderAndRefusesEveryWayOut) {
    // The two refusals differ: 400 is for a path whose text is already unacceptable, 404 for a
    // well-formed path that leads to nothing that may be served. Parent segments are refused, not
    // resolved, so "/sub/.." gives 400 although it would end up in the served folder itself.
    struct Case {
        // A std::string and not a plain pointer, because one case carries a raw NUL: 11
        // characters, the NUL and ".png" make its 16 bytes.
        std::string path;
        int status;
        const char* body;  // expected body for 200
    } cases[] = {
        {"/", 200, "<!doctype html>page"},  // the folder's page
        {"/index.html", 200, "<!doctype html>page"},
        {"/sub/a.txt", 200, "in sub"},
        {"/sub/", 200, "sub page"},
        {"/%69ndex.html", 200, "<!doctype html>page"},  // an encoded plain letter is that letter
        {"/alias.html", 200, "<!doctype html>page"},    // a symlink that stays inside
        {"/missing.js", 404, nullptr},
        {"/sub", 404, nullptr},         // a folder is not a file
        {"/etc/passwd", 404, nullptr},  // a rooted path stays inside the folder
        {"/.hidden", 404, nullptr},
        {"/out.txt", 404, nullptr},         // symlink to a file outside
        {"/outdir/key.txt", 404, nullptr},  // symlinked folder outside
        {"/sub/up.txt", 404, nullptr},      // relative symlink climbing out
        {"/../secret.txt", 400, nullptr},   // plain parent segment
        {"/sub/../../secret.txt", 400, nullptr},
        {"/sub/..", 400, nullptr},
        {"/./index.html", 400, nullptr},
        {"/%2e%2e/secret.txt", 400, nullptr},  // encoded dots
        {"/%2E%2E/secret.txt", 400, nullptr},
        {"/.%2e/secret.txt", 400, nullptr},
        {"/..%2fsecret.txt", 400, nullptr},  // encoded slash
        {"/sub%2F..%2F..%2Fsecret.txt", 400, nullptr},
        {"/..%5csecret.txt", 400, nullptr},  // encoded backslash
        {"/sub\\..\\..\\secret.txt", 400, nullptr},
        {"//etc/passwd", 400, nullptr},  // empty segment: an absolute path after the root
        {"/%2Fetc%2Fpasswd", 400, nullptr},
        {"http://127.0.0.1/secret.txt", 400, nullptr},  // absolute-form target
        {"*", 400, nullptr},
        {"", 400, nullptr},
        {"/index.html%00.png", 400, nullptr},  // encoded NUL
        {std::string("/index.html\0.png", 16), 400, nullptr},
        {"/index.html%0a", 400, nullptr},
        {"/%zz", 400, nullptr},  // broken escapes
        {"/%4", 400, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ApiResponse answer = Get(c.path);
        EXPECT_EQ(answer.status, c.status);
        if (c.body) {
            EXPECT_EQ(answer.body, c.body);
        }
        // Checked for refusals too, so a right status with the wrong body still fails.
        EXPECT_EQ(answer.body.find("SECRET"), std::string::npos);
    }
}

TEST_F(StaticFilesTest, TypesAndCachingFollowTheFileName) {
    struct Case {
        const char* path;
        const char* type;
        // With no-cache a browser may keep its copy but must ask again before using it. The hashed
        // name may be kept for 31536000 seconds, 365 days, which works because changed content is
        // expected under a new name.
        const char* cache;
    } cases[] = {
        {"/index.html", "text/html; charset=utf-8", "no-cache"},
        {"/quorbital.js", "text/javascript; charset=utf-8", "no-cache"},
        {"/quorbital.wasm", "application/wasm", "no-cache"},
        {"/quorbital.0123abcd.wasm", "application/wasm", "public, max-age=31536000, immutable"},
        {"/sub/a.txt", "text/plain; charset=utf-8", "no-cache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ApiResponse answer = Get(c.path);
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.contentType, c.type);
        std::map<std::string, std::string> headers(answer.headers.begin(), answer.headers.end());
        EXPECT_EQ(headers["Cache-Control"], c.cache);
        // With nosniff a browser goes by the declared type and does not guess, so a script sent
        // with a wrong type would not run.
        EXPECT_EQ(headers["X-Content-Type-Options"], "nosniff");
        // HTTP tags are quoted strings. A weak tag, which starts with W/, would fail here.
        EXPECT_EQ(headers["ETag"].front(), '"');
    }
    // The type comes from the extension whatever its case, and a name without one falls back to
    // plain bytes.
    EXPECT_STREQ(StaticFiles::TypeOf("A.WASM"), "application/wasm");
    EXPECT_STREQ(StaticFiles::TypeOf("font.ttf"), "font/ttf");
    EXPECT_STREQ(StaticFiles::TypeOf("noextension"), "application/octet-stream");
}

// Serves is static and sees just the method and the path, so it settles who answers a request, not
// whether a file exists: the HEAD case is true without any folder being opened.
TEST_F(StaticFilesTest, TheApiKeepsItsPathsAndEveryOtherMethod) {
    struct Case {
        const char* method;
        const char* path;
        bool served;
    } cases[] = {
        {"GET", "/", true},
        {"HEAD", "/quorbital.wasm", true},
        {"GET", "/Client/GetTitleData", false},
        {"GET", "/Profile/SetProfileLanguage", false},
        {"GET", "/v2/account/login", false},
        {"POST", "/index.html", false},
        {"PUT", "/index.html", false},
        {"DELETE", "/index.html", false},
        {"OPTIONS", "/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        ApiRequest request;
        request.method = c.method;
        request.path = c.path;
        EXPECT_EQ(StaticFiles::Serves(request), c.served);
    }
}

TEST_F(StaticFilesTest, AFolderThatIsNotThereStopsTheStart) {
    // The folder is checked in the constructor: a missing path, a plain file and the root of the
    // file system are all turned down before any request is answered.
    EXPECT_THROW(StaticFiles((www_ / "nope").string()), std::runtime_error);
    EXPECT_THROW(StaticFiles((www_ / "index.html").string()), std::runtime_error);
    EXPECT_THROW(StaticFiles("/"), std::runtime_error);
    BackendServer server;
    BackendOptions options;
    options.port = 0;
    options.dataDir = (fs::path(dir_.Path()) / "data").string();
    options.rivals = 0;
    options.rivalGrowthSeconds = 0;
    options.staticDir = (www_ / "nope").string();
    std::string error;
    // Start reports the bad folder through its result and the error text, which has to name the
    // folder so that the operator can find the wrong setting.
    EXPECT_FALSE(server.Start(options, &error));
    EXPECT_NE(error.find("nope"), std::string::npos) << error;
}

// Over loopback HTTP through the backend server, as the browser meets it.
class StaticServingTest : public StaticFilesTest {
protected:
    // The files have to be there before Start, because a missing static folder makes Start fail.
    void SetUp() override {
        StaticFilesTest::SetUp();
        // These bytes are a marker, not real gzip data. They show which copy was sent, and that
        // the stored file goes out as it is.
        Write(www_ / "quorbital.js.gz", "GZIPPED");
        BackendOptions options;
        // Port 0 lets the system pick a free port, so tests can run side by side; Fetch asks the
        // server which one it got.
        options.port = 0;
        // The data folder lies beside www, so what the server stores there is not among the files
        // it serves.
        options.dataDir = (fs::path(dir_.Path()) / "data").string();
        options.rivals = 0;
        options.rivalGrowthSeconds = 0;
        options.passwordIterations = 1000;
        options.staticDir = www_.string();
        std::string error;
        // A fatal failure here skips the test body, but TearDown still runs, so Stop is also
        // called after a failed Start.
        ASSERT_TRUE(server_.Start(options, &error)) << error;
    }
    void TearDown() override { server_.Stop(); }

    // Opens a new connection for each request. `extra` must consist of whole header lines, each
    // ending in \r\n, because the empty line that closes the head is added straight after it. The
    // result is empty when no whole answer arrives.
    std::optional<WireAnswer> Fetch(const std::string& path, const std::string& extra = "") {
        WireConnection connection(server_.Port());
        connection.Send("GET " + path + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n");
        return connection.Read();
    }

    // Being a member of the derived class, the server is destroyed before the base's temporary
    // folder, so its files outlive it.
    BackendServer server_;
};

TEST_F(StaticServingTest, TheWasmComesWithItsTypeAndARevalidatingTag) {
    auto first = Fetch("/quorbital.wasm");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->Header("content-type"), "application/wasm");
    EXPECT_EQ(first->Header("cache-control"), "no-cache");
    EXPECT_EQ(first->body, std::string("\0asm\1\0\0\0", 8));
    std::string etag = first->Header("etag");
    ASSERT_FALSE(etag.empty());

    auto again = Fetch("/quorbital.wasm", "If-None-Match: " + etag + "\r\n");
    // Read waits for as many body bytes as Content-Length announces, even on a 304. An answer that
    // named a length and sent no body would therefore come out as nothing and fail here.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_EQ(again->body, "");
    EXPECT_EQ(again->Header("etag"), etag);

    // A changed file has a new tag, so the browser's copy is replaced.
    Write(www_ / "quorbital.wasm", "changed!");
    // The new content has 8 bytes like the old, so a tag built from the size alone would still
    // match and wrongly give 304.
    auto changed = Fetch("/quorbital.wasm", "If-None-Match: " + etag + "\r\n");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, "changed!");
}

TEST_F(StaticServingTest, HeadSendsTheHeadAlone) {
    WireConnection connection(server_.Port());
    // Rest is used in place of Read, which would wait for the 19 body bytes that the head
    // announces and HEAD never sends. Connection: close makes the server end the connection, so
    // Rest returns without using up its time limit.
    connection.Send("HEAD /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    std::string reply = connection.Rest();
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_NE(reply.find("Content-Length: 19\r\n"), std::string::npos) << reply;
    EXPECT_NE(reply.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos) << reply;
    // Nothing follows the empty line that ends the head.
    EXPECT_EQ(reply.size(), reply.find("\r\n\r\n") + 4) << reply;
}

TEST_F(StaticServingTest, ACompressedCopyGoesToClientsThatTakeGzip) {
    // Finding the letters "gzip" in the header is not enough: q=0 means the client refuses that
    // coding, and "xgzip" is a different name.
    struct Case {
        const char* acceptEncoding;
        bool gzip;
    } cases[] = {
        {nullptr, false},    {"gzip, deflate, br", true}, {"br;q=1.0, gzip;q=0.5", true},
        {"gzip;q=0", false}, {"deflate", false},          {"xgzip", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acceptEncoding ? c.acceptEncoding : "(none)");
        std::string extra =
            c.acceptEncoding ? std::string("Accept-Encoding: ") + c.acceptEncoding + "\r\n" : "";
        auto answer = Fetch("/quorbital.js", extra);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, c.gzip ? "GZIPPED" : "var Module;");
        EXPECT_EQ(answer->Header("content-encoding"), c.gzip ? "gzip" : "");
        // The type describes the script inside, not its packing, so it is the same for both
        // copies.
        EXPECT_EQ(answer->Header("content-type"), "text/javascript; charset=utf-8");
        // Expected on the plain answer as well: without it a shared cache could hand a stored
        // plain or packed copy to a client that asked for the other.
        EXPECT_EQ(answer->Header("vary"), "Accept-Encoding");
    }
    // The two copies never share a tag, so a cache never answers one with the other.
    auto plain = Fetch("/quorbital.js");
    auto packed = Fetch("/quorbital.js", "Accept-Encoding: gzip\r\n");
    EXPECT_NE(plain->Header("etag"), packed->Header("etag"));
}

TEST_F(StaticServingTest, TheApiAnswersBesideTheFiles) {
    auto login = Post(server_.Port(), "/Client/LoginWithAndroidDeviceID",
                      json{{"TitleId", "9C2B4"}, {"AndroidDeviceId", "web"}, {"CreateAccount", true}}.dump());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    // A GET of an API path is the API's refusal, not a file lookup.
    auto get = Fetch("/Client/GetTitleData");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 404);
    // A missing file would give 404 as well, so the JSON error is what shows that the API
    // answered.
    EXPECT_EQ(get->Json()["error"], "NotFound");
    // Escapes refused over the wire too; the server goes on serving.
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/out.txt"}) {
        SCOPED_TRACE(path);
        auto refused = Fetch(path);
        // A connection that ends without an answer also counts as a refusal.
        if (refused) {
            EXPECT_NE(refused->status, 200);
            EXPECT_EQ(refused->body.find("SECRET"), std::string::npos);
        }
    }
    EXPECT_EQ(Fetch("/")->status, 200);
}

}  // namespace
}  // namespace backend::test
