/*
 * Checks that flattenModelArrays merges per-size position, normal and colour arrays and their run
 * lists into one ModelGeometry. The cases expect positions of every size joined in ascending size
 * order, and normals and colours kept aligned with corners by zero padding wherever a run lacks
 * them or its array falls short. They also expect such a run's flags to come out false. Each table
 * case is flattened and compared field by field, and runsOf turns the geometry's runs into Run
 * values that gtest can compare and print.
 */
#include "scenes/ModelGeometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Floats = std::vector<float>;

// One draw run as a comparable, printable value.
struct Run {
    std::uint32_t size;
    // firstCorner and corners count vertices of three position floats: a triangle's 9 floats span
    // 3 corners, so a quad after it starts at corner 3.
    std::size_t firstCorner;
    std::size_t corners;
    bool normals;
    bool colors;

    // Compares all five fields through std::tie so that EXPECT_EQ can compare whole vectors of
    // runs.
    bool operator==(const Run& other) const
    {
        return std::tie(size, firstCorner, corners, normals, colors)
               == std::tie(other.size, other.firstCorner, other.corners, other.normals, other.colors);
    }
};

// gtest finds this through argument-dependent lookup and uses it to print each Run in a failure
// message instead of raw bytes.
void PrintTo(const Run& run, std::ostream* out)
{
    *out << "{size " << run.size << ", first " << run.firstCorner << ", " << run.corners << " corners"
         << (run.normals ? ", normals" : "") << (run.colors ? ", colours" : "") << "}";
}

// Copies only the five compared fields of each ModelDrawRun, keeping the geometry's order.
std::vector<Run> runsOf(const ModelGeometry& geometry)
{
    std::vector<Run> runs;
    for (const ModelDrawRun& run : geometry.runs)
        runs.push_back({run.size, run.firstCorner, run.corners, run.normals, run.colors});
    return runs;
}

struct FlattenCase {
    const char* name;
    ModelArrays model;
    Floats positions;
    Floats normals;
    Floats colors;
    std::vector<Run> runs;
};

// All four maps are keyed by face size; a missing key means that size has no array of that kind.
ModelArrays arrays(ModelArrayMap positions, ModelArrayMap normals, ModelArrayMap colors, ModelRunMap runs)
{
    ModelArrays model;
    model.modelVertices = std::move(positions);
    model.modelNormals = std::move(normals);
    model.modelColors = std::move(colors);
    model.modelRuns = std::move(runs);
    return model;
}

TEST(FlattenModelArrays, EverySizeInOneArrayWithEachRunsOwnAttributes)
{
    // Positions count up so that any slip of a corner shows; normals are
    // tenths and colours hundredths of their own count.
    const Floats triangle = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Differs from triangle so that two runs of the same size that swap places, or share corners,
    // show up.
    const Floats otherTriangle = {21, 22, 23, 24, 25, 26, 27, 28, 29};
    const Floats quad = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    const Floats triangleNormals = {.1f, .2f, .3f, .4f, .5f, .6f, .7f, .8f, .9f};
    const Floats quadNormals = {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f, 2.1f, 2.2f};
    // Four floats per corner, so 12 values cover one triangle; normals take three per corner.
    const Floats triangleColors = {.01f, .02f, .03f, .04f, .05f, .06f, .07f, .08f, .09f, .10f, .11f, .12f};
    const Floats zeros3(9, 0.0f);
    // One triangle's worth of zero colours, padding a run without colours: in the second case the
    // plain first triangle gets these 12 zeros, so the coloured run's values still start at its
    // corner 3.
    const Floats zeros4(12, 0.0f);
    // Takes a by value, so the named arrays are left unchanged for later cases.
    const auto join = [](Floats a, const Floats& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    const FlattenCase cases[] = {
        {"sizes in ascending order, whatever order they were filled in",
         arrays({{4, quad}, {3, triangle}}, {{4, quadNormals}, {3, triangleNormals}}, {},
                {{4, {{4, true, false}}}, {3, {{3, true, false}}}}),
         join(triangle, quad),
         join(triangleNormals, quadNormals),
         {},
         {{3, 0, 3, true, false}, {4, 3, 4, true, false}}},
        {"a model without colours before one with them gets zero colours",
         arrays({{3, join(triangle, otherTriangle)}}, {{3, join(triangleNormals, triangleNormals)}},
                {{3, triangleColors}}, {{3, {{3, true, false}, {3, true, true}}}}),
         join(triangle, otherTriangle),
         join(triangleNormals, triangleNormals),
         join(zeros4, triangleColors),
         {{3, 0, 3, true, false}, {3, 3, 3, true, true}}},
        {"a model with colours before one without keeps them to itself",
         arrays({{3, join(triangle, otherTriangle)}}, {{3, join(triangleNormals, triangleNormals)}},
                {{3, triangleColors}}, {{3, {{3, true, true}, {3, true, false}}}}),
         join(triangle, otherTriangle),
         join(triangleNormals, triangleNormals),
         join(triangleColors, zeros4),
         {{3, 0, 3, true, true}, {3, 3, 3, true, false}}},
        {"normals of one size only: zeros for the other",
         arrays({{3, triangle}, {4, quad}}, {{4, quadNormals}}, {},
                {{3, {{3, false, false}}}, {4, {{4, true, false}}}}),
         join(triangle, quad),
         join(zeros3, quadNormals),
         {},
         {{3, 0, 3, false, false}, {4, 3, 4, true, false}}},
        {"no run with normals or colours: both arrays empty",
         arrays({{1, {1, 2, 3}}, {2, {4, 5, 6, 7, 8, 9}}}, {}, {},
                {{1, {{1, false, false}}}, {2, {{2, false, false}}}}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {},
         {},
         {{1, 0, 1, false, false}, {2, 1, 2, false, false}}},
        {"a normal array short of the second run: that run is drawn without normals",
         arrays({{3, join(triangle, otherTriangle)}}, {{3, join(triangleNormals, {.5f, .5f, .5f})}}, {},
                {{3, {{3, true, false}, {3, true, false}}}}),
         join(triangle, otherTriangle),
         join(triangleNormals, zeros3),
         {},
         {{3, 0, 3, true, false}, {3, 3, 3, false, false}}},
        {"a colour array short of its only run: drawn without colours",
         arrays({{3, triangle}}, {{3, triangleNormals}}, {{3, {.5f, .5f, .5f, 1.0f}}}, {{3, {{3, true, true}}}}),
         triangle,
         triangleNormals,
         zeros4,
         {{3, 0, 3, true, false}}},
        {"runs that claim an attribute the size has no array for",
         arrays({{4, quad}}, {}, {}, {{4, {{4, true, true}}}}),
         quad,
         Floats(12, 0.0f),
         Floats(16, 0.0f),
         {{4, 0, 4, false, false}}},
        {"no models at all", ModelArrays(), {}, {}, {}, {}},
    };
    // Each case is checked in full even after one fails, with its name on every message.
    for (const FlattenCase& c : cases) {
        const ModelGeometry geometry = flattenModelArrays(c.model);
        EXPECT_EQ(c.positions, geometry.positions) << c.name;
        EXPECT_EQ(c.normals, geometry.normals) << c.name;
        EXPECT_EQ(c.colors, geometry.colors) << c.name;
        EXPECT_EQ(c.runs, runsOf(geometry)) << c.name;
        // Position floats come three per corner, so the 9 + 12 floats of the first case give 7
        // corners.
        EXPECT_EQ(c.positions.size() / 3, geometry.cornerCount()) << c.name;
    }
}

} // namespace
