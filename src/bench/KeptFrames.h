#pragma once
// The validation's frames of every method of a settings, kept on disk until
// the settings' last method is drawn (across child processes), and the
// findings about them: the majority and the odd ones out, or that there is
// no majority. No OpenGL.

#include "bench/BenchRunner.h"
#include "measure/ImageDifference.h"
#include "measure/MethodAgreement.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct KeptFrame {
    std::string settings;
    std::string method;
    std::string name; // the combination's, for its record
    std::string file; // shared by the identical frames of one settings
};

// A directory of frames: FILE.rgba each and a line "SETTINGS<TAB>METHOD<TAB>
// NAME<TAB>FILE" of index.txt per frame kept. A frame identical to one kept
// for the same settings shares its file, so that methods that agree cost
// one frame's space.
class KeptFrames {
public:
    KeptFrames(std::string directory, std::size_t frameBytes);

    // Throws std::runtime_error when the frame cannot be written: a
    // validation that cannot keep its frames cannot judge them.
    void keep(const std::string& settings, const std::string& method, const std::string& name,
              const std::vector<std::uint8_t>& rgba);
    // Every frame kept, in the order kept.
    std::vector<KeptFrame> frames() const;
    // The frame's picture; nothing when it cannot be read.
    std::optional<std::vector<std::uint8_t>> picture(const KeptFrame& frame) const;
    // Forgets every frame and removes its file.
    void clear();

private:
    std::string directory;
    std::size_t frameBytes;
};

// The frames of one settings, in the order of its methods.
struct SettingsPictures {
    std::vector<std::string> methods;
    std::vector<std::string> names;
    // Method i drew distinct[picture[i]].
    std::vector<std::size_t> picture;
    std::vector<std::vector<std::uint8_t>> distinct;
};

// The pictures of one settings' kept frames (in the order of its methods),
// read back. Nothing when one cannot be read. Two frames no channel of
// which differs by more than levels count as one picture, the first.
std::optional<SettingsPictures> settingsPictures(const KeptFrames& kept, const std::vector<KeptFrame>& frames,
                                                 int levels = 0);

// "USE_VBOS differs from the other 4 methods (A, B, C, D agree)", or with
// two odd of five "... from 3 of the other 4 methods (A, B, C agree)".
std::string oddOneText(const std::string& odd, const std::vector<std::string>& majority, std::size_t methodCount);

// "largest channel difference 100, 100 pixels differ"
std::string differenceText(const ImageDifference& difference);

// The names of a group's methods, "A, B".
std::string methodList(const std::vector<std::string>& methods);

// Two pictures and their difference as PNG files named from stem and the
// methods, and a line naming them (or why they were not written); beside
// them the differing pixels, for the report page.
MismatchImages writeMismatchImages(const std::string& stem, const std::string& firstName, const std::vector<std::uint8_t>& first,
                         const std::string& secondName, const std::vector<std::uint8_t>& second, int width, int height,
                         std::ostream& findings);

// What one settings' methods drew, for their records.
struct SettingsVerdict {
    MethodAgreement agreement;
    // Per method: how far its picture is from the majority's (an odd one),
    // or from the first group's (the first group's own: from the second's)
    // without a majority; zero for a method that agrees.
    std::vector<std::size_t> differingPixels;
    // Per method, as differingPixels: the largest channel difference, and
    // the pictures written of it.
    std::vector<int> largestDifference;
    std::vector<MismatchImages> images;
};

// Judges the settings' pictures; a disagreement is written to findings,
// "MISMATCH WHERE: ..." with images under stem: a line per odd method with
// its picture against the majority's, or one line of the groups when there
// is no majority, each later group's picture against the first's.
SettingsVerdict judgeSettings(const std::string& where, const std::string& stem, const SettingsPictures& pictures,
                              int width, int height, std::ostream& findings);

// The record of a compared method whose frame waits in KeptFrames for the
// settings' other methods.
constexpr const char* drawnOutcome = "drawn";

// Judges every settings of test whose frames were kept, in the order first
// kept: the records of summary still "drawn" get their outcome ("matches",
// "mismatch", or "nothing to compare with" for a method alone), and the
// comparisons (one fewer than the methods judged), the mismatches
// (MethodAgreement::mismatches) and the settings without a majority are
// counted. A kept frame whose record is not "drawn" (its child crashed after
// keeping it) is left out.
void judgeKeptCombinations(const KeptFrames& kept, int test, int width, int height, const std::string& outputDirectory,
                           ValidationSummary& summary, std::ostream& findings);

// A frame's RGBA bytes as written raw (a kept frame, a reference's
// frame); nothing when the file is shorter.
std::optional<std::vector<std::uint8_t>> readRawFrame(const std::string& path, std::size_t bytes);

// Where a validation keeps its frames: a child's, from its parent, or a
// directory of its own, removed at the end.
class FramesDirectory {
public:
    explicit FramesDirectory(const BenchChild* child);
    ~FramesDirectory();
    FramesDirectory(const FramesDirectory&) = delete;
    FramesDirectory& operator=(const FramesDirectory&) = delete;

    std::string path;

private:
    bool owned = false;
};
