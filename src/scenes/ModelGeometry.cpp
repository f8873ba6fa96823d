/*
 * Flattens the per-size model arrays into one positions array, plus one normals array and one
 * colours array when any run carries them, and records a draw run for each corner run.
 * flattenModelArrays walks the sizes in the map's order and cuts each size's positions into its
 * corner runs. For each run, appendAttribute copies the run's normals and colours or pads with
 * zeros, so all three arrays stay aligned corner by corner.
 */
#include "scenes/ModelGeometry.h"

namespace {

// Returns true as soon as one run of any size has the flag that the member pointer selects; this
// decides whether the whole normals or colours array exists at all.
bool anyRunHas(const ModelArrays& model, bool CornerRun::*attribute)
{
    for (const auto& sizeRuns : model.modelRuns)
        for (const CornerRun& run : sizeRuns.second)
            if (run.*attribute)
                return true;
    return false;
}

// Appends a run's values of one attribute (or zeros when it has none or the
// source falls short) and says whether real values were copied.
bool appendAttribute(std::vector<float>& into, bool wanted, const ModelArrayMap& source, std::uint32_t size,
                     std::size_t& consumed, std::size_t values)
{
    const auto found = source.find(size);
    // Values are copied only when the run wants them and the size's source still holds all of them
    // from consumed on; for example, a 9-float normals source and a 4-corner run (12 values) gets
    // zeros.
    const bool available = wanted && found != source.end() && found->second.size() >= consumed + values;
    if (available) {
        const auto begin = found->second.begin() + static_cast<std::ptrdiff_t>(consumed);
        into.insert(into.end(), begin, begin + static_cast<std::ptrdiff_t>(values));
    } else {
        into.insert(into.end(), values, 0.0f);
    }
    // The offset advances for every run that wants values, even a padded one, so the size's next
    // run reads after the values this one would have used.
    if (wanted)
        consumed += values;
    return available;
}

} // namespace

ModelGeometry flattenModelArrays(const ModelArrays& model)
{
    ModelGeometry geometry;
    const bool withNormals = anyRunHas(model, &CornerRun::normals);
    const bool withColors = anyRunHas(model, &CornerRun::colors);
    std::size_t total = 0;
    for (const auto& sizePositions : model.modelVertices)
        total += sizePositions.second.size();
    geometry.positions.reserve(total);
    if (withNormals)
        geometry.normals.reserve(total);
    if (withColors)
        geometry.colors.reserve(total / 3 * 4);

    for (const auto& [size, positions] : model.modelVertices) {
        const auto runsFound = model.modelRuns.find(size);
        std::vector<CornerRun> runs;
        if (runsFound != model.modelRuns.end())
            runs = runsFound->second;
        else
            runs.push_back({positions.size() / 3, false, false});
        std::size_t corner = 0;
        std::size_t normalsUsed = 0;
        std::size_t colorsUsed = 0;
        for (const CornerRun& run : runs) {
            // A run longer than the corners left is clipped: 6 corners with runs of 4 and 4 give
            // 4, then 2, and any later run gets 0, which ends the size.
            const std::size_t corners = std::min(run.corners, positions.size() / 3 - corner);
            if (corners == 0)
                break;
            ModelDrawRun drawRun;
            drawRun.size = size;
            drawRun.firstCorner = geometry.positions.size() / 3;
            drawRun.corners = corners;
            const auto begin = positions.begin() + static_cast<std::ptrdiff_t>(3 * corner);
            geometry.positions.insert(geometry.positions.end(), begin,
                                      begin + static_cast<std::ptrdiff_t>(3 * corners));
            if (withNormals)
                drawRun.normals = appendAttribute(geometry.normals, run.normals, model.modelNormals, size, normalsUsed,
                                                  3 * corners);
            if (withColors)
                drawRun.colors
                    = appendAttribute(geometry.colors, run.colors, model.modelColors, size, colorsUsed, 4 * corners);
            geometry.runs.push_back(drawRun);
            corner += corners;
        }
    }
    return geometry;
}
