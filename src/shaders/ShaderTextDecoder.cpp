/*
 * Undoes the record encoding one layer at a time. Each line-feed-separated record is
 * base64-decoded, inverted, XORed with the text key and inflated, and the chunks are joined with
 * line feeds plus a final NUL. Each step is a free function over a whole string, so the layers
 * apply in the opposite order of encoding.
 */
#include "shaders/ShaderTextDecoder.h"

#include "platform/Tokenize.h"

#include <zlib.h>

#include <iostream>
#include <vector>

namespace {

// Position of c in the base64 alphabet, or -1 outside it ("=" included).
int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string base64Decode(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    int group[4] = {0, 0, 0, 0};
    int count = 0;
    // Rebuilds three bytes from four six-bit values and keeps values - 1 of them. A full group
    // gives 3 bytes, and a trailing group of 3 values gives 2; unused slots are zero, so they add
    // no bits.
    const auto flush = [&](int values) {
        const unsigned char out[3] = {
            static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4)),
            static_cast<unsigned char>(((group[1] & 15) << 4) | (group[2] >> 2)),
            static_cast<unsigned char>(((group[2] & 3) << 6) | group[3]),
        };
        for (int i = 0; i + 1 < values; ++i)
            bytes.push_back(static_cast<char>(out[i]));
    };
    for (const char c : text) {
        const int value = base64Value(static_cast<unsigned char>(c));
        // Padding "=", a carriage return or any other character outside the alphabet ends
        // decoding, and everything after it is ignored.
        if (value < 0)
            break;
        group[count++] = value;
        if (count == 4) {
            flush(4);
            count = 0;
            group[0] = group[1] = group[2] = group[3] = 0;
        }
    }
    // A single leftover value holds only six bits, less than a byte, so it yields nothing.
    if (count > 1)
        flush(count);
    return bytes;
}

std::string invertAllCharacters(const std::string& bytes)
{
    std::string result(bytes);
    for (char& c : result)
        c = static_cast<char>(~static_cast<unsigned char>(c));
    return result;
}

std::string xorAllCharacters(const std::string& bytes)
{
    const std::string& key = shaderTextKey();
    // For the sixteen-character key the mask is 15, so i & mask runs 0 to 15 and repeats; this
    // indexing holds only for a power-of-two key length.
    const std::size_t mask = key.size() - 1;
    std::string result(bytes);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char>(result[i] ^ key[i & mask]);
    return result;
}

std::string decompressAllCharacters(const std::string& stream)
{
    std::vector<Bytef> buffer(maxShaderChunkSize);
    uLongf length = static_cast<uLongf>(buffer.size());
    const int status = uncompress(buffer.data(), &length, reinterpret_cast<const Bytef*>(stream.data()),
                                  static_cast<uLong>(stream.size()));
    if (status != Z_OK) {
        std::cout << "decompressAllCharacters() failed.\nReturning empty string." << std::endl;
        return std::string();
    }
    // uncompress has replaced length with the inflated size, which may be less than the buffer. A
    // chunk larger than the buffer fails the call instead.
    return std::string(reinterpret_cast<const char*>(buffer.data()), length);
}

std::string decodeShaderText(std::string encodedText)
{
    std::vector<std::string> records;
    tokenize(encodedText, "\n", records);
    std::string text;
    for (const std::string& record : records) {
        text += decompressAllCharacters(xorAllCharacters(invertAllCharacters(base64Decode(record))));
        text += '\n';
    }
    text += '\0';
    return text;
}
