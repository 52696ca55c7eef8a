#pragma once
// The zlib format (RFC 1950 around RFC 1951 deflate data) for the packed texts.
//
// ZlibCompress / ZlibInflate are the platform's codec: the zlib library on the desktop, the
// portable twin below in the browser, where zlib does not exist. Both read each other's output.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

enum class InflateStatus {
    Ok,
    TooLarge,  // the data unpacks to more than the limit; unpacking stopped there
    Damaged,   // not a whole, undamaged zlib stream (bad header, codes, checksum, cut short, bytes after)
};

std::string ZlibCompress(std::string_view bytes);
InflateStatus ZlibInflate(std::string_view bytes, std::size_t payloadMax, std::string& out);

// The portable codec. Its compressor finds matches through hash chains and gives each block a Huffman
// code of its own: output any zlib reads, within a few percent of zlib's own on the game's texts. Its
// inflater reads every valid zlib stream.
std::string PortableZlibCompress(std::string_view bytes);
InflateStatus PortableZlibInflate(std::string_view bytes, std::size_t payloadMax, std::string& out);

}  // namespace engine
