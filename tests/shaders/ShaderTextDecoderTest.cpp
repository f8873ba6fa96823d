/*
 * Tests the path of shader text through record encoding and decoding, the base64 step beneath it,
 * name lookup in the embedded library, and the cutting of long text into chunks. Encoded text is a
 * series of base64 records separated by line ends. Decoding emits each chunk followed by a line
 * feed and ends the whole with one NUL. A record that fails to inflate prints a fixed message to
 * stdout and leaves only its line feed. The library test checks every embedded entry against its
 * GLSL file on disk.
 */
#include "ShaderTextEncoder.h"
#include "shaders/EmbeddedShaderLibrary.h"
#include "shaders/ShaderTextDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Decoded text always ends in this single NUL, even when the input is empty.
const std::string nul(1, '\0');
// The exact stdout text that one failing record produces; the expected output repeats it once per
// failure.
const char* const inflationFailure = "decompressAllCharacters() failed.\nReturning empty string.\n";

// Builds deterministic lowercase text of any length. The index divided by 26 shifts the pattern on
// every pass. For example, i=0 gives 'a' and i=1 gives 'h', but i=26 gives (182+1)%26=1, which is
// 'b' rather than 'a'.
std::string repeated(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char>('a' + (i * 7 + i / 26) % 26));
    return text;
}

// Cuts the trailing '=' characters. With none, find_last_not_of returns the last index and nothing
// is erased.
std::string withoutPadding(std::string record)
{
    record.erase(record.find_last_not_of('=') + 1);
    return record;
}

// A chunk whose record ends in "=" padding.
std::string paddedChunk()
{
    // Tries "padding 1", "padding 2" and so on, and returns the first chunk whose encoded record
    // ends in '='.
    for (int n = 1;; ++n) {
        const std::string chunk = "padding " + std::to_string(n);
        if (encodeShaderRecord(chunk).back() == '=')
            return chunk;
    }
}

// Writes '*' over the middle character. '*' is outside the base64 alphabet, so decoding of that
// record stops there and inflation then fails.
std::string broken(std::string record)
{
    record[record.size() / 2] = '*';
    return record;
}

// One decoding row: the encoded input, the exact expected output, and how many inflation-failure
// messages it must print.
struct DecodeCase {
    const char* name;
    std::string encoded;
    std::string decoded;
    int failures;
};

// The rows show that blank lines, leading and trailing line feeds and CR before LF are all
// skipped, and that a record decodes the same with or without its '=' padding. An 8192-byte chunk
// decodes, while an 8193-byte chunk fails with one message and leaves just its line feed. The
// records that follow it still decode.
std::vector<DecodeCase> decodeCases()
{
    const std::string first = encodeShaderRecord("void first();");
    const std::string second = encodeShaderRecord("void second();");
    const std::string twoChunks = "void first();\nvoid second();\n" + nul;
    const std::string padded = paddedChunk();
    return {
        {"EmptyText", "", nul, 0},
        {"TwoRecords", first + "\n" + second, twoChunks, 0},
        {"LineFeedsAtBothEnds", "\n" + first + "\n" + second + "\n", twoChunks, 0},
        {"DoubledLineFeeds", first + "\n\n" + second, twoChunks, 0},
        {"CarriageReturnLineFeed", first + "\r\n" + second + "\r\n", twoChunks, 0},
        {"PaddingRemoved", withoutPadding(encodeShaderRecord(padded)) + "\n" + encodeShaderRecord(padded),
         padded + "\n" + padded + "\n" + nul, 0},
        {"ChunkOf8192Bytes", encodeShaderRecord(repeated(8192)), repeated(8192) + "\n" + nul, 0},
        {"ChunkOf8193Bytes", encodeShaderRecord(repeated(8193)) + "\n" + second, "\nvoid second();\n" + nul, 1},
        {"CharacterOutsideAlphabet", broken(first) + "\n" + second, "\nvoid second();\n" + nul, 1},
    };
}

TEST(ShaderTextDecoder, DecodesRecordsAndReportsFailures)
{
    for (const DecodeCase& c : decodeCases()) {
        SCOPED_TRACE(c.name);
        // Stdout is captured so that the failure messages are compared exactly; a row with zero
        // failures must print nothing.
        testing::internal::CaptureStdout();
        const std::string decoded = decodeShaderText(c.encoded);
        const std::string output = testing::internal::GetCapturedStdout();
        std::string expectedOutput;
        for (int i = 0; i < c.failures; ++i)
            expectedOutput += inflationFailure;
        EXPECT_EQ(expectedOutput, output);
        EXPECT_EQ(c.decoded, decoded);
    }
}

// Four characters give three bytes, three give two, two give one, and one gives none. Decoding
// stops at '=' or at any character outside the alphabet, including '\r', and keeps the whole bytes
// already formed. So "TW\rFu" yields only "M", from the 12 bits of T and W.
TEST(ShaderTextDecoder, Base64StopsAtPaddingOrForeignCharacter)
{
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"TWFu", "Man"},   {"TWE", "Ma"},        {"TQ", "M"},     {"T", ""},
        {"TQ==TWFu", "M"}, {"TWFu*TWFu", "Man"}, {"TW\rFu", "M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, base64Decode(c.text)) << c.text;
}

// The second name differs from a real entry only in the case of its library part, so lookup is
// case-sensitive. An unknown name prints the message and yields empty text, which decodes to the
// NUL alone.
TEST(ShaderTextDecoder, LookupOfUnknownNamesReportsAndYieldsEmptyText)
{
    const char* const names[] = {
        "NoSuchLibrary_NoSuchShader::vertexShader",
        "surfacelightingmodels_SurfaceLightingModels::fragmentShader",
    };
    for (const char* name : names) {
        testing::internal::CaptureStdout();
        const std::string& text = lookupShaderText(name);
        EXPECT_EQ(std::string("Could not find shader name:\n") + name + "\n", testing::internal::GetCapturedStdout());
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(nul, decodeShaderText(text));
    }
}

// The entry table as the program classes name it.
const char* const libraryEntryNames[] = {
    "CommonFunctions_CommonFunctions::vertexShader",
    "CommonFunctions_CommonFunctions::tessellationControlShader",
    "CommonFunctions_CommonFunctions::tessellationEvaluationShader",
    "CommonFunctions_CommonFunctions::geometryShader",
    "CommonFunctions_CommonFunctions::fragmentShader",
    "IlluminatedLineModels_ApplyIlluminatedHaloModel::vertexShader",
    "IlluminatedLineModels_ApplyIlluminatedLineModel::vertexShader",
    "IlluminatedLineModels_ApplyIlluminatedLineModel::fragmentShader",
    "PointSphereLODModels_ApplyPointSphereLODModel::vertexShader",
    "PointSphereLODModels_ApplyPointSphereLODModel::tessellationControlShader",
    "PointSphereLODModels_ApplyPointSphereLODModel::tessellationEvaluationShader",
    "PointSphereLODModels_ApplyPointSphereLODModel::fragmentShader",
    "PointSphereModels_ApplyPointSphereModel::vertexShader",
    "PointSphereModels_ApplyPointSphereModel::fragmentShader",
    "PointSphereModels_ApplyQuadSphereModel::vertexShader",
    "PointSphereModels_ApplyQuadSphereModel::geometryShader",
    "PointSphereModels_ApplyQuadSphereModel::fragmentShader",
    "SurfaceLightingLODModels_ApplySurfaceLightingLODModels::vertexShader",
    "SurfaceLightingLODModels_ApplySurfaceLightingLODModels::tessellationControlShader",
    "SurfaceLightingLODModels_ApplySurfaceLightingLODModels::tessellationEvaluationShader",
    "SurfaceLightingLODModels_ApplySurfaceLightingLODModels::geometryShader",
    "SurfaceLightingLODModels_ApplySurfaceLightingLODModels::fragmentShader",
    "SurfaceLightingModels_ApplySurfaceLightingModels::vertexShader",
    "SurfaceLightingModels_ApplySurfaceLightingModels::geometryShader",
    "SurfaceLightingModels_ApplySurfaceLightingModels::fragmentShader",
    "SurfaceLightingModels_ApplySurfaceSimplePhongLightingModel::vertexShader",
    "SurfaceLightingModels_ApplySurfaceSimplePhongLightingModel::fragmentShader",
    "SurfaceLightingModels_SurfaceLightingModels::fragmentShader",
    "SurfaceLightingModels_SurfaceSimplePhongLightingModel::fragmentShader",
};

// The plain GLSL file of an entry: "A_B::stage" is glsl/A_B.stage.glsl.
std::string libraryFileText(const std::string& entryName)
{
    // Binary mode keeps line ends byte for byte. A missing file reads as empty text, which the
    // test stops on with ASSERT_FALSE.
    std::string file = entryName;
    file.replace(file.find("::"), 2, ".");
    std::ifstream in(std::string(VELMORA_SHADER_GLSL_DIR) + "/" + file + ".glsl", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The library yields its names in sorted order, so they are compared with the sorted table. Each
// file must end in a line feed, because decoding adds one after the last chunk. Only such files
// come back exactly as the file plus the NUL.
TEST(EmbeddedShaderLibrary, HoldsEveryEntryAsItsGlslFile)
{
    std::vector<std::string> names;
    for (const auto& entry : embeddedShaderLibrary())
        names.push_back(entry.first);
    std::vector<std::string> expected(std::begin(libraryEntryNames), std::end(libraryEntryNames));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, names);

    for (const char* name : libraryEntryNames) {
        SCOPED_TRACE(name);
        const std::string file = libraryFileText(name);
        ASSERT_FALSE(file.empty());
        ASSERT_EQ('\n', file.back());
        std::string encoded;
        std::string error;
        // Each file must encode within the chunk limit. Both the fresh encoding and the embedded
        // entry must decode to it.
        ASSERT_TRUE(encodeShaderText(file, encoded, error)) << error;
        EXPECT_EQ(file + nul, decodeShaderText(encoded));
        EXPECT_EQ(file + nul, decodeShaderText(lookupShaderText(name)));
    }
}

// Seven hundred lines exceed one chunk, so the text must be cut, and each cut falls at a line end
// within maxShaderChunkSize. The final line has no line feed, so the decoded text gains one before
// the NUL.
TEST(ShaderTextEncoder, CutsLongTextsAtLineEndsWithinTheChunkLimit)
{
    std::string text;
    for (int i = 0; i < 700; ++i)
        text += "float value" + std::to_string(i) + " = " + std::to_string(i * 0.5) + ";\n";
    text += "\n// last line without line feed";
    std::vector<std::string> chunks;
    std::string error;
    ASSERT_TRUE(splitShaderText(text, chunks, error));
    ASSERT_GT(chunks.size(), 1u);
    for (const std::string& chunk : chunks)
        EXPECT_LE(chunk.size(), maxShaderChunkSize);

    std::string encoded;
    ASSERT_TRUE(encodeShaderText(text, encoded, error));
    EXPECT_EQ(text + "\n" + nul, decodeShaderText(encoded));

    // A single line longer than the limit has no line end to cut at, so encoding fails and the
    // error is expected to state the length, 8193.
    EXPECT_FALSE(encodeShaderText("ok\n" + repeated(maxShaderChunkSize + 1) + "\n", encoded, error));
    EXPECT_NE(std::string::npos, error.find("8193"));
}

} // namespace
