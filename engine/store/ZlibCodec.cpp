/*
 * Packs and unpacks whole zlib streams in memory. Packing reserves the worst-case size up front,
 * while unpacking grows its output piece by piece because the final size is not known.
 */
#include "engine/store/ZlibCodec.h"

#include <zlib.h>

namespace engine {

std::string ZlibCompress(std::string_view bytes) {
    // The bound covers input that does not shrink. The call then replaces size with the length
    // really written, which trims the string.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
              static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// Inflates in pieces so that a small input claiming a huge payload stops at the limit.
InflateStatus ZlibInflate(std::string_view bytes, std::size_t payloadMax, std::string& out) {
    z_stream stream{};
    out.clear();
    if (inflateInit(&stream) != Z_OK) return InflateStatus::Damaged;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    char buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buffer, sizeof buffer - stream.avail_out);
        // Tested after each piece of at most 16384 bytes, so the output can pass the limit by less
        // than one piece.
        if (out.size() > payloadMax) {
            inflateEnd(&stream);
            return InflateStatus::TooLarge;
        }
        if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            rc = Z_BUF_ERROR;  // all input used and the stream has not ended: cut short
            break;
        }
    }
    // Bytes left over after the end of the stream also count as damage.
    const bool whole = rc == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole ? InflateStatus::Ok : InflateStatus::Damaged;
}

}  // namespace engine
