/*
 * Keeps validation frames on disk so that the methods of one settings, possibly drawn in different
 * child processes, can be compared once all are drawn, and reports how they agree. keep appends
 * frames to a directory plus an index file, reusing an identical earlier file of the same
 * settings. judgeKeptCombinations reads the index back, groups the frames whose records are still
 * drawn by settings, loads them through settingsPictures and hands them to judgeSettings.
 * judgeSettings writes MISMATCH lines and PNG images and returns per-method figures that are
 * copied into the records. FramesDirectory chooses the directory: either the one a parent gave the
 * child, or a temporary one it removes on destruction.
 */
#include "bench/KeptFrames.h"

#include "bench/BenchCombinations.h"
#include "bench/PngWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <utility>

#include <stdlib.h>

namespace {

// Maps method indices to their names; every index must be below names.size(), because names[] is
// not bounds-checked.
std::vector<std::string> namesOf(const std::vector<std::size_t>& methods, const std::vector<std::string>& names)
{
    std::vector<std::string> list;
    for (std::size_t method : methods)
        list.push_back(names[method]);
    return list;
}

} // namespace

// frameBytes is the size every kept file is read back at; a file shorter than that reads as
// nothing.
KeptFrames::KeptFrames(std::string directory, std::size_t frameBytes)
    : directory(std::move(directory))
    , frameBytes(frameBytes)
{
}

// Reads the whole index first, so each call passes over every earlier frame and reads each
// distinct file of the same settings.
void KeptFrames::keep(const std::string& settings, const std::string& method, const std::string& name,
                      const std::vector<std::uint8_t>& rgba)
{
    const std::vector<KeptFrame> before = frames();
    std::string file;
    std::set<std::string> looked;
    for (const KeptFrame& frame : before)
        if (frame.settings == settings && looked.insert(frame.file).second && picture(frame) == rgba) {
            file = frame.file;
            break;
        }
    if (file.empty()) {
        // The new file is named from the count of index lines, e.g. the fourth frame kept gives
        // m4.rgba. Each line raises the count, so names stay new until clear removes the index and
        // files together.
        file = "m" + std::to_string(before.size() + 1) + ".rgba";
        std::ofstream out(directory + "/" + file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
        // Checked before the index is touched, so a failed write throws before any line names the
        // file.
        if (!out)
            throw std::runtime_error("cannot keep a frame in " + directory);
    }
    // Opened for append, so earlier lines, including those written by other processes, stay; the
    // index is the only record of which file holds which frame.
    std::ofstream index(directory + "/index.txt", std::ios::app);
    index << settings << "\t" << method << "\t" << name << "\t" << file << "\n";
    if (!index)
        throw std::runtime_error("cannot write " + directory + "/index.txt");
}

// A missing index gives an empty list. Each line is split at every tab, and a line with other than
// four fields is skipped.
std::vector<KeptFrame> KeptFrames::frames() const
{
    std::vector<KeptFrame> list;
    std::ifstream index(directory + "/index.txt");
    for (std::string line; std::getline(index, line);) {
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            // For the last field tab is npos, and substr clamps the length, so that field runs to
            // the end of the line.
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (fields.size() == 4)
            list.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    return list;
}

std::optional<std::vector<std::uint8_t>> KeptFrames::picture(const KeptFrame& frame) const
{
    return readRawFrame(directory + "/" + frame.file, frameBytes);
}

// The listed files go before the index, since afterwards their names are unknown. Errors are
// ignored, so a shared file listed twice is simply not found the second time.
void KeptFrames::clear()
{
    std::error_code ignored;
    for (const KeptFrame& frame : frames())
        std::filesystem::remove(directory + "/" + frame.file, ignored);
    std::filesystem::remove(directory + "/index.txt", ignored);
}

// Each distinct file is read once, and distinct maps a file to its slot in pictures.distinct. With
// levels above zero, a new file within levels of an earlier picture on every channel reuses that
// earlier slot.
std::optional<SettingsPictures> settingsPictures(const KeptFrames& kept, const std::vector<KeptFrame>& frames,
                                                 int levels)
{
    SettingsPictures pictures;
    std::map<std::string, std::size_t> distinct; // by file
    for (const KeptFrame& frame : frames) {
        auto found = distinct.find(frame.file);
        if (found == distinct.end()) {
            std::optional<std::vector<std::uint8_t>> rgba = kept.picture(frame);
            if (!rgba)
                return std::nullopt;
            // same starts as the next free slot, and the loop stops at the first earlier picture
            // within levels. With levels 2, a channel differing by 2 reuses the earlier slot; a
            // difference of 3 adds a new one.
            std::size_t same = pictures.distinct.size();
            // Compares as one row of size/4 four-channel pixels: only the largest channel
            // difference is used, so the real width and height do not matter.
            if (levels > 0)
                for (std::size_t earlier = 0; earlier < pictures.distinct.size() && same == pictures.distinct.size();
                     ++earlier)
                    if (rgba->size() == pictures.distinct[earlier].size()
                        && compareImages(*rgba, pictures.distinct[earlier], static_cast<int>(rgba->size() / 4), 1, 4)
                                   .maxChannelDifference
                               <= levels)
                        same = earlier;
            // The file is recorded either way, so later lines naming it take the slot without
            // reading it again.
            found = distinct.emplace(frame.file, same).first;
            if (same == pictures.distinct.size())
                pictures.distinct.push_back(std::move(*rgba));
        }
        // methods, names and picture grow by one per frame, shared files included, so index i
        // stays the i-th frame.
        pictures.methods.push_back(frame.method);
        pictures.names.push_back(frame.name);
        pictures.picture.push_back(found->second);
    }
    return pictures;
}

std::string methodList(const std::vector<std::string>& methods)
{
    std::string text;
    for (const std::string& method : methods)
        text += (text.empty() ? "" : ", ") + method;
    return text;
}

// others is every method but the odd one. With 5 methods and a majority of 3, this gives "3 of the
// other 4 methods"; with a majority of 4, it gives "the other 4 methods".
std::string oddOneText(const std::string& odd, const std::vector<std::string>& majority, std::size_t methodCount)
{
    const std::size_t others = methodCount - 1;
    const std::string whom = majority.size() == others ? "the other " + std::to_string(others) + " methods"
                                                       : std::to_string(majority.size()) + " of the other "
                                                             + std::to_string(others) + " methods";
    return odd + " differs from " + whom + " (" + methodList(majority) + " agree)";
}

std::string differenceText(const ImageDifference& difference)
{
    return "largest channel difference " + std::to_string(difference.maxChannelDifference) + ", "
           + std::to_string(difference.differingPixels) + " pixels differ";
}

MismatchImages writeMismatchImages(const std::string& stem, const std::string& firstName,
                                   const std::vector<std::uint8_t>& first, const std::string& secondName,
                                   const std::vector<std::uint8_t>& second, int width, int height,
                                   std::ostream& findings)
{
    MismatchImages images;
    images.firstMethod = firstName;
    images.secondMethod = secondName;
    images.firstFile = stem + "-" + firstName + ".png";
    images.secondFile = stem + "-" + secondName + ".png";
    // Each file name is built from stem and both method names, e.g. stem s with A and B gives
    // s-A.png, s-B.png, s-A-vs-B-difference.png and s-A-vs-B-differing.png.
    images.differenceFile = stem + "-" + firstName + "-vs-" + secondName + "-difference.png";
    images.differingFile = stem + "-" + firstName + "-vs-" + secondName + "-differing.png";
    std::string error;
    // The && chain stops at the first failed file, so error holds that file's reason and later
    // files are not tried. The findings line names three files, not the differing-pixels one.
    images.written = writePng(images.firstFile, width, height, first, error)
                     && writePng(images.secondFile, width, height, second, error)
                     && writePng(images.differenceFile, width, height, differenceImage(first, second, 4), error)
                     && writePng(images.differingFile, width, height, differingPixelsImage(first, second, 4), error);
    if (images.written)
        findings << "  images: " << images.firstFile << ", " << images.secondFile << ", " << images.differenceFile
                 << "\n";
    else
        findings << "  images not written: " << error << "\n";
    return images;
}

// The per-method vectors are sized first, so callers can index them by method even when all
// methods agree and the vectors stay zero and empty.
SettingsVerdict judgeSettings(const std::string& where, const std::string& stem, const SettingsPictures& pictures,
                              int width, int height, std::ostream& findings)
{
    SettingsVerdict verdict;
    verdict.agreement = judgeMethods(pictures.picture);
    verdict.differingPixels.assign(pictures.methods.size(), 0);
    verdict.largestDifference.assign(pictures.methods.size(), 0);
    verdict.images.assign(pictures.methods.size(), {});
    const MethodAgreement& agreement = verdict.agreement;
    if (agreement.allAgree())
        return verdict;
    // Goes through picture to the stored pixels, so methods that share a file, or fall within
    // levels, share one picture.
    const auto pictureOf = [&](std::size_t method) -> const std::vector<std::uint8_t>& {
        return pictures.distinct[pictures.picture[method]];
    };
    const auto compare
        = [&](std::size_t a, std::size_t b) { return compareImages(pictureOf(a), pictureOf(b), width, height, 4); };
    // Each odd method is compared only with the majority's first method, since every majority
    // method drew the same picture.
    if (agreement.majority) {
        const std::vector<std::size_t>& majority = agreement.groups[*agreement.majority];
        const std::vector<std::string> majorityNames = namesOf(majority, pictures.methods);
        for (std::size_t odd : agreement.oddOnes) {
            const ImageDifference difference = compare(majority.front(), odd);
            verdict.differingPixels[odd] = difference.differingPixels;
            verdict.largestDifference[odd] = difference.maxChannelDifference;
            findings << "MISMATCH " << where << ": "
                     << oddOneText(pictures.methods[odd], majorityNames, pictures.methods.size()) << ", "
                     << differenceText(difference) << "\n";
            verdict.images[odd] = writeMismatchImages(stem, pictures.methods[majority.front()], pictureOf(majority.front()),
                                pictures.methods[odd], pictureOf(odd), width, height, findings);
        }
        return verdict;
    }
    findings << "MISMATCH " << where << ": no majority among " << pictures.methods.size() << " methods: ";
    for (std::size_t group = 0; group < agreement.groups.size(); ++group)
        findings << (group == 0 ? "" : ", ") << "group " << group + 1 << " ("
                 << methodList(namesOf(agreement.groups[group], pictures.methods)) << ")";
    // Group 1 is the reference: each later group is compared with group 1's first method. Group
    // 1's own figures come from group 2, and its images too below.
    const std::size_t first = agreement.groups.front().front();
    for (std::size_t group = 1; group < agreement.groups.size(); ++group) {
        const ImageDifference difference = compare(first, agreement.groups[group].front());
        findings << "; group " << group + 1 << " differs from group 1: " << differenceText(difference);
        for (std::size_t method : agreement.groups[group]) {
            verdict.differingPixels[method] = difference.differingPixels;
            verdict.largestDifference[method] = difference.maxChannelDifference;
        }
        if (group == 1)
            for (std::size_t method : agreement.groups.front()) {
                verdict.differingPixels[method] = difference.differingPixels;
                verdict.largestDifference[method] = difference.maxChannelDifference;
            }
    }
    findings << "\n";
    // Repeats the comparison loop's pairs after the findings line is ended, so the image lines
    // follow the MISMATCH line.
    for (std::size_t group = 1; group < agreement.groups.size(); ++group) {
        const std::size_t other = agreement.groups[group].front();
        const MismatchImages images = writeMismatchImages(stem, pictures.methods[first], pictureOf(first),
                                                          pictures.methods[other], pictureOf(other), width, height,
                                                          findings);
        // The first group's methods show with the second group's pair.
        for (std::size_t method : agreement.groups[group])
            verdict.images[method] = images;
        if (group == 1)
            for (std::size_t method : agreement.groups.front())
                verdict.images[method] = images;
    }
    return verdict;
}

// Only this test's records still at drawnOutcome are judged. waiting holds pointers into
// summary.records, so records must not be added or removed during the call.
void judgeKeptCombinations(const KeptFrames& kept, int test, int width, int height, const std::string& outputDirectory,
                           ValidationSummary& summary, std::ostream& findings)
{
    // The records still waiting, by name.
    std::map<std::string, ValidationRecord*> waiting;
    for (ValidationRecord& record : summary.records)
        if (record.test == test && record.outcome == drawnOutcome)
            waiting[record.name] = &record;
    std::vector<std::string> order;
    std::map<std::string, std::vector<KeptFrame>> bySettings;
    // Frames whose record is not waiting are dropped; the rest are grouped by settings in the
    // order each settings was first kept.
    for (const KeptFrame& frame : kept.frames()) {
        if (waiting.count(frame.name) == 0)
            continue;
        if (bySettings.count(frame.settings) == 0)
            order.push_back(frame.settings);
        bySettings[frame.settings].push_back(frame);
    }
    for (const std::string& settings : order) {
        const std::vector<KeptFrame>& frames = bySettings[settings];
        const std::string where = "test " + std::to_string(test) + " " + settings;
        // methodAgreementLevels gives how far two pictures may differ and still count as one.
        const std::optional<SettingsPictures> pictures = settingsPictures(kept, frames, methodAgreementLevels(test));
        if (!pictures)
            throw std::runtime_error("cannot read the frames of " + where + " back");
        // A settings with a single frame is not judged and adds no comparison.
        if (frames.size() == 1) {
            waiting[frames.front().name]->outcome = "nothing to compare with";
            continue;
        }
        // n frames add n - 1 comparisons: 4 methods give 3.
        summary.comparisons += static_cast<int>(frames.size() - 1);
        const std::string stem = outputDirectory + "/test" + std::to_string(test) + "-" + fileNamePart(settings);
        const SettingsVerdict verdict = judgeSettings(where, stem, *pictures, width, height, findings);
        const MethodAgreement& agreement = verdict.agreement;
        summary.mismatches += static_cast<int>(agreement.mismatches());
        if (!agreement.allAgree() && !agreement.majority)
            ++summary.withoutMajority;
        std::vector<std::string> majority;
        if (agreement.majority)
            majority = namesOf(agreement.groups[*agreement.majority], pictures->methods);
        // method indexes frames, pictures and verdict alike, because settingsPictures keeps the
        // frames' order.
        for (std::size_t method = 0; method < frames.size(); ++method) {
            ValidationRecord& record = *waiting[frames[method].name];
            const bool odd
                = std::find(agreement.oddOnes.begin(), agreement.oddOnes.end(), method) != agreement.oddOnes.end();
            // Without a majority every method of a disagreeing settings becomes a mismatch; with
            // one, only the odd ones do.
            if (agreement.allAgree() || (agreement.majority && !odd)) {
                record.outcome = "matches";
                continue;
            }
            record.outcome = "mismatch";
            record.differingPixels = verdict.differingPixels[method];
            record.method = pictures->methods[method];
            record.largestDifference = verdict.largestDifference[method];
            record.images = verdict.images[method];
            record.oddOneOut = agreement.majority.has_value();
            record.majority = majority;
        }
    }
}

// A child given a directory uses it and leaves owned false, so the destructor removes nothing.
// Otherwise mkdtemp creates a unique directory by replacing the trailing X characters of pattern
// in place, and owned makes the destructor remove it with all its contents.
FramesDirectory::FramesDirectory(const BenchChild* child)
{
    if (child != nullptr && !child->framesDirectory.empty()) {
        path = child->framesDirectory;
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-frames-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a directory for the validation's frames");
    path = pattern;
    owned = true;
}

FramesDirectory::~FramesDirectory()
{
    std::error_code ignored;
    if (owned)
        std::filesystem::remove_all(path, ignored);
}

// Reads exactly bytes bytes: a missing file or one shorter than bytes gives nothing, while a
// longer file yields its first bytes.
std::optional<std::vector<std::uint8_t>> readRawFrame(const std::string& path, std::size_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> rgba(bytes);
    if (!in.read(reinterpret_cast<char*>(rgba.data()), static_cast<std::streamsize>(bytes)))
        return std::nullopt;
    return rgba;
}
