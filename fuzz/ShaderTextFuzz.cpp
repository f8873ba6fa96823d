// The shader text decoder: base64, inversion, key and inflation of every
// record, on the fuzzer's bytes as an encoded text.

#include "FuzzSupport.h"
#include "shaders/ShaderTextDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string encoded(reinterpret_cast<const char*>(data), size);
    // Four base64 characters carry at most three bytes.
    require(base64Decode(encoded).size() <= size / 4 * 3 + 2, "base64 gives at most 3 bytes per 4 characters");
    // Inflation alone, on the raw bytes as one stream.
    require(decompressAllCharacters(encoded).size() <= maxShaderChunkSize, "a chunk is at most maxShaderChunkSize");
    const std::string text = decodeShaderText(encoded);
    require(!text.empty() && text.back() == '\0', "a decoded text ends with its NUL");
    return 0;
}
