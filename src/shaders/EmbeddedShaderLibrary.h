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

// Test seam: while one lives, lookupShaderText yields its encoded text for
// its entry name, in place of the embedded entry or as an entry the table
// lacks, so tests can compile texts of their own through the real path.
// The table itself never changes. Live substitutes need distinct names.
class ShaderTextSubstitute {
public:
    ShaderTextSubstitute(const std::string& entryName, const std::string& encodedText);
    ~ShaderTextSubstitute();
    ShaderTextSubstitute(const ShaderTextSubstitute&) = delete;
    ShaderTextSubstitute& operator=(const ShaderTextSubstitute&) = delete;

private:
    std::string entryName;
};
