#pragma once
// The build-time side of the embedded shader texts: the exact inverse of
// src/shaders/ShaderTextDecoder, sharing its key and chunk limit.

#include <string>
#include <vector>

// Base64 (RFC 4648) with "=" padding.
std::string base64Encode(const std::string& bytes);

// One record: the chunk compressed to a zlib stream, XORed with the text
// key, inverted and written in base64. Any chunk size is accepted, so tests
// can make records the decoder must refuse.
std::string encodeShaderRecord(const std::string& chunk);

// Cuts a text into chunks of whole lines, each at most maxShaderChunkSize
// bytes and without its last line feed (the decoder puts one back after
// every chunk). False, with the reason, when one line alone is too long.
bool splitShaderText(const std::string& text, std::vector<std::string>& chunks, std::string& error);

// The records of every chunk joined by line feeds; false when the text
// cannot be split. Decoding gives back the text (with a line feed added if
// it had none at its end) followed by a NUL.
bool encodeShaderText(const std::string& text, std::string& encoded, std::string& error);
