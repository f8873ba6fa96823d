/*
 * Builds the report of velmora-modelinfo. runModelInfo loads each file through loadModel into the
 * caller's arrays and counts successes and failures. modelSummaryText then turns the arrays and
 * those counts into the closing text, and vectorText formats each box corner and the centre.
 */
#include "assets/ModelInfo.h"

#include "assets/ModelImport.h"

#include <iostream>
#include <sstream>

namespace {

// Default stream formatting with six significant digits, so a corner prints like (1, 2.5, -3).
std::string vectorText(const Vector3f& v)
{
    std::ostringstream text;
    text << "(" << v[0] << ", " << v[1] << ", " << v[2] << ")";
    return text.str();
}

} // namespace

std::string modelSummaryText(const ModelArrays& model, int filesLoaded, int filesFailed)
{
    std::ostringstream text;
    text << "\n===== MODEL SUMMARY =====\n"
         << "Files loaded: " << filesLoaded << ", failed: " << filesFailed << "\n"
         << "Total faces: " << model.totalFaces << "\n"
         << "Total vertices: " << model.totalVertices << "\n";
    // One line per primitive size in ascending order; normals or colours read "drawn" only when
    // that array covers every corner of the size.
    for (const PrimitiveGroup& group : primitiveGroups(model))
        text << "Primitive size " << group.size << ": " << group.corners << " corners, normals "
             << (group.normals != nullptr ? "drawn" : "not drawn") << ", colors "
             << (group.colors != nullptr ? "drawn" : "not drawn") << "\n";
    // With no successful load the box still holds its initial ±1e10 values, so box, centre and
    // scale are left out.
    if (filesLoaded > 0) {
        text << "Bounding box of the last model: " << vectorText(model.modelBoundingBoxMin) << " to "
             << vectorText(model.modelBoundingBoxMax) << "\n"
             << "Center: " << vectorText(model.modelCenter) << "\n"
             << "Scale: " << model.modelScale << "\n";
    }
    return text.str();
}

int runModelInfo(const std::vector<std::string>& files, ModelArrays& model)
{
    if (files.empty()) {
        std::cerr << "Usage: velmora-modelinfo FILE...\n"
                     "Loads each model file as the Model Loader Tests scene does (writing FILE_log.txt\n"
                     "beside it) and prints the statistics, totals, bounding box, center and scale."
                  << std::endl;
        return 2;
    }
    int loaded = 0;
    int failed = 0;
    // Every file adds to the same arrays, so the totals cover all files while the box is the last
    // successful one's. A failed file leaves everything untouched, and the remaining files still
    // load.
    for (const std::string& file : files) {
        std::cout << "Now loading file: " << file << "\n" << std::endl;
        // No window, so no front-face state to set for MODEL_IS_BROKEN.
        if (loadModel(file, model))
            ++loaded;
        else
            ++failed;
    }
    std::cout << modelSummaryText(model, loaded, failed) << std::flush;
    return failed == 0 ? 0 : 1;
}
