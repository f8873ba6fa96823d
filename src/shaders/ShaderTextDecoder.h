#pragma once
// Decoding of the embedded shader texts. An encoded text is one or more
// records separated by line feeds; each record is the base64 form of one
// zlib stream, XORed with the text key and inverted byte by byte. Decoding
// puts one line feed after every record's chunk and one NUL at the end.

#include "shaders/ShaderTextFormat.h"

#include <string>

// Base64 (RFC 4648) to bytes. Stops at the end, at the first "=" or at the
// first character outside the alphabet; a final group of n values gives
// n - 1 bytes.
std::string base64Decode(const std::string& text);

// Every byte replaced by its bitwise NOT.
std::string invertAllCharacters(const std::string& bytes);

// Byte i XORed with character (i AND 15) of the text key.
std::string xorAllCharacters(const std::string& bytes);

// The inflated chunk of one complete zlib stream, at most
// maxShaderChunkSize bytes; after any failure the failure message is
// printed and the result is empty.
std::string decompressAllCharacters(const std::string& stream);

// The plain text of an encoded text: every chunk followed by a line feed,
// then one NUL character that the length counts.
std::string decodeShaderText(std::string encodedText);
