#pragma once
// The format of the embedded shader texts, shared by the build-time encoder
// (tools/shaders) and the run-time decoder so that the two never disagree:
// the text key and the largest chunk one record may hold.

#include <cstddef>
#include <string>

// Sixteen ASCII characters; the cipher indexes it with (i AND 15).
inline const std::string& shaderTextKey()
{
    static const std::string key("Vq7#Lm2!Rz9@Kd4$");
    return key;
}

constexpr std::size_t maxShaderChunkSize = 8192;
