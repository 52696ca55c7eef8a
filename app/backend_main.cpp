// quorbital-backend: the local backend server as a program.
//   quorbital-backend [--listen HOST:PORT] [--data-dir DIR] [--store sqlite|redis://HOST:PORT]
//                     [--title-id ID] [--rivals N] [--remove-rivals] [--tls-cert FILE --tls-key FILE]
//                     [--static DIR]
// With --static, GET and HEAD requests outside the API serve the files of DIR (the web build's
// page), so the page reaches the API on its own origin.
// Prints "listening on URL" once it serves; SIGINT or SIGTERM stop it after the requests in flight.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend/BackendServer.h"

namespace {

void Usage() {
    fprintf(
        stderr,
        "usage: quorbital-backend [--listen HOST:PORT] [--data-dir DIR] [--store sqlite|redis://HOST:PORT]\n"
        "                         [--title-id ID] [--rivals N] [--remove-rivals]\n"
        "                         [--tls-cert FILE --tls-key FILE] [--static DIR]\n");
}

bool ParseInt(const char* text, int min, int max, int* out) {
    char* end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < min || value > max) return false;
    *out = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    backend::BackendOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "quorbital-backend: %s needs a value\n", arg.c_str());
                Usage();
                exit(2);
            }
            return argv[++i];
        };
        if (arg == "--listen") {
            std::string listen = value();
            size_t colon = listen.rfind(':');
            if (colon == std::string::npos ||
                !ParseInt(listen.c_str() + colon + 1, 0, 65535, &options.port)) {
                fprintf(stderr, "quorbital-backend: --listen wants HOST:PORT\n");
                return 2;
            }
            options.host = listen.substr(0, colon);
            if (options.host.size() > 2 && options.host.front() == '[' && options.host.back() == ']') {
                options.host = options.host.substr(1, options.host.size() - 2);
            }
        } else if (arg == "--data-dir") {
            options.dataDir = value();
        } else if (arg == "--store") {
            options.store = value();
        } else if (arg == "--title-id") {
            options.titleId = value();
        } else if (arg == "--rivals") {
            if (!ParseInt(value(), 0, 1000000, &options.rivals)) {
                fprintf(stderr, "quorbital-backend: --rivals wants a number from 0 to 1000000\n");
                return 2;
            }
        } else if (arg == "--remove-rivals") {
            options.removeRivals = true;
            options.rivals = 0;
        } else if (arg == "--tls-cert") {
            options.tlsCert = value();
        } else if (arg == "--tls-key") {
            options.tlsKey = value();
        } else if (arg == "--static") {
            options.staticDir = value();
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            fprintf(stderr, "quorbital-backend: unknown argument %s\n", arg.c_str());
            Usage();
            return 2;
        }
    }
    if (options.tlsCert.empty() != options.tlsKey.empty()) {
        fprintf(stderr, "quorbital-backend: --tls-cert and --tls-key go together\n");
        return 2;
    }

    // Block the stop signals in every thread the server starts; the main thread waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Each connection is a descriptor: allow as many as the system lets this process have.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    backend::BackendServer server;
    std::string error;
    if (!server.Start(options, &error)) {
        fprintf(stderr, "quorbital-backend: %s\n", error.c_str());
        return 1;
    }
    printf("listening on %s\n", server.Url().c_str());
    fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
