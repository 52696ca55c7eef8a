#include "engine/store/ZlibCodec.h"

// The browser has no zlib: the portable codec stands in.
namespace engine {

std::string ZlibCompress(std::string_view bytes) {
    return PortableZlibCompress(bytes);
}

InflateStatus ZlibInflate(std::string_view bytes, std::size_t payloadMax, std::string& out) {
    return PortableZlibInflate(bytes, payloadMax, out);
}

}  // namespace engine
