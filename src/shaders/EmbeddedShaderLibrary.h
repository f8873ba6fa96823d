#pragma once
// The shader library carried inside the program: 29 named shader-stage
// texts, stored encoded (see ShaderTextDecoder.h). The encoded table is
// generated at build time from the GLSL files of glsl/.

#include <cstddef>
#include <map>
#include <string>

// One entry of the generated table: "<library>_<shader>::<stage>" and its
// encoded text.
struct EmbeddedShaderEntry {
    const char* name;
    const char* encodedText;
};

extern const EmbeddedShaderEntry embeddedShaderEntries[];
extern const std::size_t embeddedShaderEntryCount;

// Entry name to encoded text, ordered byte-wise. Built from the generated
// table on the first call and destroyed at process exit.
const std::map<std::string, std::string>& embeddedShaderLibrary();

// The encoded text stored under entryName. An unknown name prints
// "Could not find shader name:" with the name and yields a shared empty text.
const std::string& lookupShaderText(const std::string& entryName);
