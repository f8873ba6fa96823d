/*
 * Turns a shader text into line-separated records. splitShaderText cuts the text into chunks of
 * whole lines within maxShaderChunkSize. For each chunk, encodeShaderRecord compresses it with
 * zlib at best compression, enciphers it with the shared key and writes it in base64, and
 * encodeShaderText joins the records with line feeds.
 */
#include "ShaderTextEncoder.h"

#include "shaders/ShaderTextFormat.h"

#include <zlib.h>

namespace {

const char* const base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Byte i XORed with key character (i AND 15), then inverted: the decoder
// inverts first and XORs second.
std::string encipher(const std::string& stream)
{
    const std::string& key = shaderTextKey();
    // The masked index cycles through the key; with a key of 16 characters, byte 17 uses key
    // character 1.
    const std::size_t mask = key.size() - 1;
    std::string result(stream);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char>(~static_cast<unsigned char>(result[i] ^ key[i & mask]));
    return result;
}

} // namespace

std::string base64Encode(const std::string& bytes)
{
    std::string text;
    // Each 3 input bytes become 4 characters, so 5 bytes give 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // n counts the real bytes of the group; the missing ones are taken as zero.
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned value = 0;
        for (std::size_t k = 0; k < 3; ++k)
            value = (value << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // With n real bytes, n + 1 characters are real and the rest '=': n = 1 gives two
        // characters and "==".
        for (std::size_t k = 0; k < 4; ++k)
            text.push_back(k <= n ? base64Alphabet[(value >> (18 - 6 * k)) & 63] : '=');
    }
    return text;
}

std::string encodeShaderRecord(const std::string& chunk)
{
    uLongf length = compressBound(static_cast<uLong>(chunk.size()));
    std::string stream(length, '\0');
    compress2(reinterpret_cast<Bytef*>(&stream[0]), &length, reinterpret_cast<const Bytef*>(chunk.data()),
              static_cast<uLong>(chunk.size()), Z_BEST_COMPRESSION);
    stream.resize(length);
    return base64Encode(encipher(stream));
}

bool splitShaderText(const std::string& text, std::vector<std::string>& chunks, std::string& error)
{
    chunks.clear();
    std::string current;
    bool currentStarted = false;
    std::size_t start = 0;
    // A final line feed ends the loop without an extra empty line, so "a\n" and "a" give the same
    // chunk; empty text gives no chunks.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // A line longer than the limit fits no chunk, so the whole split fails.
        if (line.size() > maxShaderChunkSize) {
            error = "a line of " + std::to_string(line.size()) + " bytes exceeds the chunk limit of "
                    + std::to_string(maxShaderChunkSize);
            return false;
        }
        // The 1 is the line feed that joins the line to the chunk; on overflow the chunk is closed
        // and the line starts a new one.
        if (currentStarted && current.size() + 1 + line.size() > maxShaderChunkSize) {
            chunks.push_back(current);
            current.clear();
            currentStarted = false;
        }
        if (currentStarted)
            current += '\n';
        current += line;
        currentStarted = true;
    }
    if (currentStarted)
        chunks.push_back(current);
    return true;
}

bool encodeShaderText(const std::string& text, std::string& encoded, std::string& error)
{
    std::vector<std::string> chunks;
    if (!splitShaderText(text, chunks, error))
        return false;
    // Cleared only after a successful split, so a failed call leaves encoded as it was.
    encoded.clear();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0)
            encoded += '\n';
        encoded += encodeShaderRecord(chunks[i]);
    }
    return true;
}
