/*
 * Maps a request path to a file below one root folder and builds the HTTP answer for it. Serve
 * first has RelativePath check and decode the path as text, then ReadInside resolves it on disk
 * and checks that the real path is still under the root. The gzip neighbour is tried first when
 * the client accepts it, and the plain file is the fallback. The constructor fixes root_ as a
 * resolved path without a trailing slash, which the prefix test in ReadInside depends on.
 */
#include "backend/StaticFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "backend/MakerApi.h"

namespace backend {

namespace {

struct FileType {
    const char* extension;
    const char* type;
};

// Compared without regard to case. The page's own files come first.
constexpr FileType kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".txt", "text/plain; charset=utf-8"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".wav", "audio/wav"},
    {".ogg", "audio/ogg"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".woff2", "font/woff2"},
};

// Only the text is folded to lower case, so the suffix must be given in lower case, as the entries
// of kTypes are.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
    size_t n = 0;
    while (suffix[n]) ++n;
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[text.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

ApiResponse Text(int status, const char* text) {
    ApiResponse answer;
    answer.status = status;
    answer.body = text;
    answer.contentType = "text/plain; charset=utf-8";
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return answer;
}

// Malformed becomes a 400 and Missing a 404 in Serve.
enum class Refusal { None, Malformed, Missing };

// The request path as a path relative to the folder ("index.html", "assets/a.png"), or why not.
// Encoded separators are refused rather than decoded: "%2F" and "%5C" never name a folder.
Refusal RelativePath(const std::string& target, std::string* out) {
    if (target.empty() || target[0] != '/') return Refusal::Malformed;
    std::string decoded;
    decoded.reserve(target.size());
    for (size_t i = 0; i < target.size(); ++i) {
        char c = target[i];
        if (c == '%') {
            // Both hex digits must exist: "/a%4" ends too early and is refused, while "/a%41"
            // decodes to "/aA".
            if (i + 2 >= target.size()) return Refusal::Malformed;
            int high = HexValue(target[i + 1]), low = HexValue(target[i + 2]);
            if (high < 0 || low < 0) return Refusal::Malformed;
            c = static_cast<char>(high * 16 + low);
            if (c == '/') return Refusal::Malformed;
            i += 2;
        }
        unsigned char byte = static_cast<unsigned char>(c);
        // Tested after decoding, so "%00" and "%5C" are caught just like the raw bytes.
        if (byte < 0x20 || byte == 0x7f || c == '\\') return Refusal::Malformed;
        decoded += c;
    }
    // A folder path stands for its index page: "/" becomes "/index.html". The string cannot be
    // empty here, because the target starts with a slash.
    if (decoded.back() == '/') decoded += "index.html";
    // Every segment between the slashes: none empty, none "." or "..", none hidden.
    size_t start = 1;
    while (start <= decoded.size()) {
        size_t end = decoded.find('/', start);
        if (end == std::string::npos) end = decoded.size();
        std::string segment = decoded.substr(start, end - start);
        // The segments are cut from the decoded text, so "%2e%2e" is seen as "..". An empty
        // segment comes from a doubled slash, as in "/a//b".
        if (segment.empty() || segment == "." || segment == "..") return Refusal::Malformed;
        // Hidden names get the same answer as absent files, so the reply does not reveal whether
        // one exists.
        if (segment[0] == '.') return Refusal::Missing;
        start = end + 1;
    }
    *out = decoded.substr(1);
    return Refusal::None;
}

// A name carries its content's hash when one of its dot-separated parts before the extension is
// 8 or more hex digits: "quorbital.1a2b3c4d.wasm".
bool NameCarriesHash(const std::string& relative) {
    size_t slash = relative.rfind('/');
    std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    size_t last = name.rfind('.');
    if (last == std::string::npos) return false;
    // Starts at the first dot, so the leading part is not examined: "deadbeef.js" does not count
    // as hashed. Since start stays before the last dot, the search for the next dot always
    // succeeds.
    size_t start = name.find('.');
    while (start != std::string::npos && start < last) {
        size_t end = name.find('.', start + 1);
        size_t length = end - start - 1;
        if (length >= 8) {
            bool hex = true;
            for (size_t i = start + 1; i < end; ++i) hex = hex && HexValue(name[i]) >= 0;
            if (hex) return true;
        }
        start = end;
    }
    return false;
}

// Walks the comma-separated header: "br, gzip;q=0.5" is cut into "br" and " gzip;q=0.5", and the
// second, once trimmed, accepts gzip. An absent header means no gzip.
bool AcceptsGzip(const ApiRequest& request) {
    auto it = request.headers.find("accept-encoding");
    if (it == request.headers.end()) return false;
    const std::string& value = it->second;
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        std::string item = value.substr(start, end - start);
        std::string token, params;
        size_t semi = item.find(';');
        token = item.substr(0, semi);
        if (semi != std::string::npos) params = item.substr(semi + 1);
        auto trim = [](std::string& s) {
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
        };
        trim(token);
        trim(params);
        // The length test turns the suffix match into a whole match, so "x-gzip" does not count.
        if (EndsWithNoCase(token, "gzip") && token.size() == 4) {
            // "gzip;q=0" says the client refuses it; any other weight accepts it.
            if (params.rfind("q=", 0) == 0) return strtod(params.c_str() + 2, nullptr) > 0;
            return true;
        }
        start = end + 1;
    }
    return false;
}

struct OpenedFile {
    std::string bytes;
    std::string etag;
};

// Reads `relative` under `root` when its real path stays inside `root` and it is a regular file.
std::optional<OpenedFile> ReadInside(const std::string& root, const std::string& relative) {
    std::string joined = root + "/" + relative;
    char resolved[PATH_MAX];
    // realpath follows symlinks and fails when the file does not exist, so the test below sees
    // where the path really leads.
    if (!realpath(joined.c_str(), resolved)) return std::nullopt;
    std::string real = resolved;
    // The slash test matters as much as the prefix: with root "/srv/www", the path "/srv/www2/a"
    // shares the prefix but has '2' where the slash must be.
    if (real.size() <= root.size() || real.compare(0, root.size(), root) != 0 || real[root.size()] != '/')
        return std::nullopt;
    // O_NOFOLLOW makes the open fail if the last component has become a symlink since realpath.
    // O_NONBLOCK keeps a FIFO from blocking the open until a writer appears; fstat then rejects
    // it.
    int fd = open(resolved, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // Asks the open descriptor rather than the path, so the type and size belong to the very file
    // that is read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) > StaticFiles::kMaxFileBytes) {
        close(fd);
        return std::nullopt;
    }
    OpenedFile file;
    file.bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < file.bytes.size()) {
        ssize_t n = read(fd, file.bytes.data() + got, file.bytes.size() - got);
        // A read interrupted by a signal is retried; any other error, or the end of the file, ends
        // the loop with what has arrived.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    // A file cut shorter while read is served as what it was read to be, never with stale bytes.
    file.bytes.resize(got);
    char tag[96];
    // Built from size and modification time, so the tag needs no hash of the content. The quotes
    // are part of it, which keeps ETagMatches from matching a piece of a longer tag.
    snprintf(tag, sizeof tag, "\"%llx-%llx-%llx\"", static_cast<unsigned long long>(got),
             static_cast<unsigned long long>(info.st_mtim.tv_sec),
             static_cast<unsigned long long>(info.st_mtim.tv_nsec));
    file.etag = tag;
    return file;
}

bool ETagMatches(const ApiRequest& request, const std::string& etag) {
    auto it = request.headers.find("if-none-match");
    if (it == request.headers.end()) return false;
    const std::string& value = it->second;
    if (value.find('*') != std::string::npos) return true;
    // A list of tags, each possibly weak ("W/…"); the comparison for GET is the weak one.
    return value.find(etag) != std::string::npos;
}

}  // namespace

StaticFiles::StaticFiles(const std::string& folder) {
    char resolved[PATH_MAX];
    struct stat info {};
    if (folder.empty() || !realpath(folder.c_str(), resolved) || stat(resolved, &info) != 0 ||
        !S_ISDIR(info.st_mode))
        throw std::runtime_error("the static folder " + folder + " is not a folder");
    root_ = resolved;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    // With "/" as root, the slash test in ReadInside would look one place too far and refuse
    // ordinary files.
    if (root_ == "/") throw std::runtime_error("the static folder must not be /");
}

bool StaticFiles::Serves(const ApiRequest& request) {
    if (request.method != "GET" && request.method != "HEAD") return false;
    const std::string& path = request.path;
    if (path.rfind("/Client/", 0) == 0 || path.rfind("/Profile/", 0) == 0) return false;
    return !MakerApi::Serves(path);
}

const char* StaticFiles::TypeOf(const std::string& name) {
    for (const FileType& type : kTypes) {
        if (EndsWithNoCase(name, type.extension)) return type.type;
    }
    return "application/octet-stream";
}

ApiResponse StaticFiles::Serve(const ApiRequest& request) const {
    std::string relative;
    switch (RelativePath(request.path, &relative)) {
        case Refusal::Malformed:
            return Text(400, "Bad path\n");
        case Refusal::Missing:
            return Text(404, "Not found\n");
        case Refusal::None:
            break;
    }
    std::optional<OpenedFile> file;
    bool gzip = false;
    if (AcceptsGzip(request)) {
        file = ReadInside(root_, relative + ".gz");
        gzip = file.has_value();
    }
    if (!file) file = ReadInside(root_, relative);
    if (!file) return Text(404, "Not found\n");
    // Goes in before the closing quote: "5-6-7" becomes "5-6-7-gz" inside its quotes. The plain
    // and compressed forms thus never share a tag.
    if (gzip) file->etag.insert(file->etag.size() - 1, "-gz");

    ApiResponse answer;
    // Uses the name without ".gz", so a compressed script is still announced as a script.
    answer.contentType = TypeOf(relative);
    answer.headers.emplace_back("ETag", file->etag);
    answer.headers.emplace_back(
        "Cache-Control", NameCarriesHash(relative) ? "public, max-age=31536000, immutable" : "no-cache");
    // Sent with the plain form too, so a shared cache does not hand one client's encoding to
    // another.
    answer.headers.emplace_back("Vary", "Accept-Encoding");
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (gzip) answer.headers.emplace_back("Content-Encoding", "gzip");
    // Checked once the headers are set, so a 304 carries the same ETag and caching rules as the
    // full answer, but no body.
    if (ETagMatches(request, file->etag)) {
        answer.status = 304;
        return answer;
    }
    answer.body = std::move(file->bytes);
    return answer;
}

}  // namespace backend
