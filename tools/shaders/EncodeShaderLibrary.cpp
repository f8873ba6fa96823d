// Build-time generator of the embedded shader library: reads the plain GLSL
// files of src/shaders/glsl, one per library entry, and writes a C++ source
// with the encoded table.
//
//   velmora_shader_encoder OUTPUT.cpp FILE.glsl...
//
// A file named "<library>_<shader>.<stage>.glsl" becomes the entry
// "<library>_<shader>::<stage>"; entries keep the order of the arguments.

#include "ShaderTextEncoder.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// "dir/CommonFunctions_CommonFunctions.vertexShader.glsl" to
// "CommonFunctions_CommonFunctions::vertexShader"; empty when the name has
// another form.
std::string entryNameOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string suffix = ".glsl";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::string();
    name.erase(name.size() - suffix.size());
    const std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return std::string();
    return name.substr(0, dot) + "::" + name.substr(dot + 1);
}

// The encoded text as adjacent string literals, one record per group, kept
// to short source lines.
void writeLiteral(std::ostream& out, const std::string& encoded)
{
    const std::size_t width = 96;
    std::size_t start = 0;
    while (start < encoded.size()) {
        std::size_t end = encoded.find('\n', start);
        const bool recordEnds = end != std::string::npos;
        if (!recordEnds)
            end = encoded.size();
        for (std::size_t piece = start; piece < end; piece += width) {
            const std::size_t n = end - piece < width ? end - piece : width;
            const bool last = piece + n == end;
            out << "        \"" << encoded.substr(piece, n) << (last && recordEnds ? "\\n" : "") << "\"\n";
        }
        start = end + 1;
    }
    if (encoded.empty())
        out << "        \"\"\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: velmora_shader_encoder OUTPUT.cpp FILE.glsl...\n";
        return 2;
    }
    std::ostringstream out;
    out << "// Generated at build time from src/shaders/glsl by velmora_shader_encoder; do not edit.\n"
        << "#include \"shaders/EmbeddedShaderLibrary.h\"\n\n"
        << "const EmbeddedShaderEntry embeddedShaderEntries[] = {\n";
    for (int i = 2; i < argc; ++i) {
        const std::string path = argv[i];
        const std::string entry = entryNameOf(path);
        if (entry.empty()) {
            std::cerr << path << ": not named <library>_<shader>.<stage>.glsl\n";
            return 1;
        }
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::cerr << path << ": cannot be read\n";
            return 1;
        }
        std::ostringstream text;
        text << file.rdbuf();
        std::string encoded;
        std::string error;
        if (!encodeShaderText(text.str(), encoded, error)) {
            std::cerr << path << ": " << error << "\n";
            return 1;
        }
        out << "    {\"" << entry << "\",\n";
        writeLiteral(out, encoded);
        out << "    },\n";
    }
    out << "};\n\n"
        << "const std::size_t embeddedShaderEntryCount = sizeof(embeddedShaderEntries) / "
           "sizeof(embeddedShaderEntries[0]);\n";

    std::ofstream output(argv[1], std::ios::binary | std::ios::trunc);
    output << out.str();
    if (!output) {
        std::cerr << argv[1] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
