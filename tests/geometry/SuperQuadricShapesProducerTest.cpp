/*
 * Tests the multi-threaded producer of superquadric position, normal and texture arrays, and the
 * builder that lays out a whole set of shapes. Each run captures stdout and fills its arrays with
 * NaN first, so any double the producer never writes stays visible. Most checks compare a result
 * bit for bit against a single-worker run of the same shape. The cases cover how rows are split
 * among workers, the exact corners of a small shrunk sphere, writes that stay inside the shape's
 * slice of shared arrays, and workers whose threads fail to start. They also cover the offsets,
 * sizes and capacities of the built shape set, and explosion jitter.
 */
#include "geometry/SuperQuadricShapesProducer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/thread/exceptions.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Doubles the producer never writes keep this NaN. NaN compares unequal even to itself, so the
// checks below use isnan or byte comparison, never ==.
const double unset = std::numeric_limits<double>::quiet_NaN();

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    // Raw bytes are compared instead of values, so matching NaN slots count as equal and 0.0 and
    // -0.0 count as different. This is the strict sense in which worker counts must not change the
    // output.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct Arrays {
    std::vector<double> vertices;
    std::vector<double> normals;
    std::vector<double> texCoords;

    // Texture coordinates take two doubles per corner against three for positions and normals,
    // hence the 2 / 3. For example, 54 position doubles go with 36 texture doubles.
    explicit Arrays(std::size_t vertexDoubles, double fill = unset)
        : vertices(vertexDoubles, fill)
        , normals(vertexDoubles, fill)
        , texCoords(vertexDoubles * 2 / 3, fill)
    {
    }

    bool operator==(const Arrays& other) const
    {
        return sameBits(vertices, other.vertices) && sameBits(normals, other.normals)
               && sameBits(texCoords, other.texCoords);
    }
};

// Only the worker count is set; every other threading field keeps its default.
SuperQuadricProducerThreading workers(unsigned count)
{
    SuperQuadricProducerThreading threading;
    threading.workerCount = count;
    return threading;
}

// Runs the producer for one shape at offset 0 of arrays sized for it and
// returns the arrays; the run-time line goes to *printed when given.
Arrays produce(int preset, std::int32_t uSegments, std::int32_t vSegments, double shrinkFactor,
               const SuperQuadricProducerThreading& threading, std::string* printed = nullptr)
{
    Arrays arrays(superQuadricVertexDoubles(uSegments, vSegments));
    // Capturing stdout keeps the producer's run-time line out of the test log and lets callers
    // inspect it through printed.
    testing::internal::CaptureStdout();
    // Offset 0 into arrays sized for exactly one shape, so the whole of each array belongs to this
    // shape.
    SuperQuadricShapesProducer(arrays.vertices, arrays.normals, arrays.texCoords, vSegments, false, 0, shrinkFactor,
                               preset, uSegments, threading);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = out;
    return arrays;
}

// The rows of a 3-column shape that hold written positions.
std::set<int> writtenRows(const std::vector<double>& vertices)
{
    std::set<int> rows;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!std::isnan(vertices[i]))
            rows.insert(static_cast<int>(i / (18 * 3)));
    return rows;
}

// Half-open: range(24, 28) holds 24, 25, 26 and 27.
std::set<int> range(int first, int last)
{
    std::set<int> rows;
    for (int r = first; r < last; ++r)
        rows.insert(r);
    return rows;
}

} // namespace

TEST(SuperQuadricShapesProducer, WorkersSplitTheRowsEvenlyWithTheRemainderToTheLast)
{
    struct Case {
        const char* name;
        std::int32_t uSegments;
        std::uint32_t workerCount;
        std::uint32_t threadIndex;
        std::set<int> rows;
    };
    const Case cases[] = {
        {"one worker takes every row", 3, 1, 0, range(0, 3)},
        {"3 rows over 8 workers: the first seven idle", 3, 8, 0, {}},
        {"3 rows over 8 workers: the seventh idles", 3, 8, 6, {}},
        {"3 rows over 8 workers: the last takes them all", 3, 8, 7, range(0, 3)},
        {"38 rows over 8 workers: a block of four", 38, 8, 0, range(0, 4)},
        {"38 rows over 8 workers: the seventh block", 38, 8, 6, range(24, 28)},
        {"38 rows over 8 workers: the last block with the remainder", 38, 8, 7, range(28, 38)},
        {"38 rows over 2 workers", 38, 2, 1, range(19, 38)},
    };
    for (const Case& k : cases) {
        // Three v segments keep each row at 54 doubles, matching what writtenRows assumes.
        const auto settings = makeSuperQuadricPreset(0, k.uSegments, 3);
        SuperQuadricOptions options;
        Arrays arrays(superQuadricVertexDoubles(k.uSegments, 3));
        SuperQuadricShape shape;
        shape.vertices = arrays.vertices.data();
        shape.settings = settings.get();
        shape.options = &options;
        shape.workerCount = k.workerCount;
        // Grid steps of the parameter ranges, computed the same way the production code is
        // expected to compute them before handing work to a worker.
        const double du = (settings->uMax - settings->uMin) / settings->uSegments;
        const double dv = (settings->vMax - settings->vMin) / settings->vSegments;
        // Only this worker's rows are generated; the last argument is the per-worker block size,
        // truncated toward zero.
        superQuadricWorker(&shape, settings.get(), du, dv, 1.0 / 3, 1.0 / 3, k.threadIndex,
                           static_cast<std::uint32_t>(k.uSegments) / k.workerCount);
        EXPECT_EQ(k.rows, writtenRows(arrays.vertices)) << k.name;
    }
}

TEST(SuperQuadricShapesProducer, ArraysAreTheSameBitForBitWhateverTheNumberOfWorkers)
{
    struct Case {
        const char* name;
        int preset;
        std::int32_t uSegments;
        std::int32_t vSegments;
        double shrinkFactor;
    };
    const Case cases[] = {
        {"sphere, default slices", 0, 38, 38, 1.0},
        {"ring, few rows", 4, 3, 5, 1.0},
        {"hyperboloid of two sheets, shrunk", 11, 50, 50, 0.25},
        {"rounded box, odd rows", 9, 13, 4, 0.5},
    };
    for (const Case& k : cases) {
        // The single-worker run is the reference. It must leave no NaN behind, so every position
        // and texture double is covered.
        const Arrays single = produce(k.preset, k.uSegments, k.vSegments, k.shrinkFactor, workers(1));
        EXPECT_TRUE(std::none_of(single.vertices.begin(), single.vertices.end(), [](double x) {
            return std::isnan(x);
        })) << k.name;
        EXPECT_TRUE(std::none_of(single.texCoords.begin(), single.texCoords.end(), [](double x) {
            return std::isnan(x);
        })) << k.name;
        // Counts of 3 and 7 leave a remainder for most of these row counts; for example, 38 rows
        // over 3 workers split as 12, 12 and 14.
        for (unsigned count : {2u, 3u, 7u, 8u})
            EXPECT_TRUE(produce(k.preset, k.uSegments, k.vSegments, k.shrinkFactor, workers(count)) == single)
                << k.name << " with " << count << " workers";
    }
}

TEST(SuperQuadricShapesProducer, WritesTheShapeInReverseWindingWithShrinkAndPrintsItsRunTime)
{
    // Preset 0, the sphere of radius 1.2, on a 2 x 4 grid: the first cell
    // spans latitudes -90..0 and longitudes -180..-90 degrees, so its
    // corners are (0, -1.2, 0), (-1.2, 0, 0) and the south pole (0, 0, -1.2).
    // Shrinking by one half moves them halfway to their triangle's centroid;
    // normals (the corner over 1.44) and texture coordinates stay unshrunk.
    std::string printed;
    // Preset 0 on a 2 x 4 grid with shrink factor 0.5, all on one worker.
    const Arrays produced = produce(0, 2, 4, 0.5, workers(1), &printed);

    // The sphere's normal is its point divided by 1.44, which is 1.2 squared, so a corner at
    // distance 1.2 has a normal of length 1 / 1.2.
    const double n = 1.0 / 1.2;
    struct Corner {
        double position[3];
        double normal[3];
        double texCoord[2];
    };
    // Worked shrink for the first corner: (0, -1.2, 0) + 0.5 * ((-0.4, -0.4, -0.4) - (0, -1.2, 0))
    // gives (-0.2, -0.8, -0.2). Texture coordinates are (texV, 1 - texU), so u high = 0.5 and v
    // high = 0.25 give (0.25, 0.5).
    const Corner firstCell[6] = {
        // (u high, v high), (u high, v low), (u low, v low): centroid (-0.4, -0.4, -0.4)
        {{-0.2, -0.8, -0.2}, {0, -n, 0}, {0.25, 0.5}},
        {{-0.8, -0.2, -0.2}, {-n, 0, 0}, {0, 0.5}},
        {{-0.2, -0.2, -0.8}, {0, 0, -n}, {0, 1}},
        // (u low, v high), (u high, v high), (u low, v low): centroid (0, -0.4, -0.8)
        {{0, -0.2, -1.0}, {0, 0, -n}, {0.25, 1}},
        {{0, -0.8, -0.4}, {0, -n, 0}, {0.25, 0.5}},
        {{0, -0.2, -1.0}, {0, 0, -n}, {0, 1}},
    };
    for (std::size_t corner = 0; corner < 6; ++corner) {
        const Corner& expected = firstCell[corner];
        for (std::size_t a = 0; a < 3; ++a) {
            // The single-precision pi moves the grid by about 1e-7.
            EXPECT_NEAR(expected.position[a], produced.vertices[3 * corner + a], 1e-6) << "corner " << corner;
            EXPECT_NEAR(expected.normal[a], produced.normals[3 * corner + a], 1e-6) << "corner " << corner;
        }
        EXPECT_NEAR(expected.texCoord[0], produced.texCoords[2 * corner], 1e-12) << "corner " << corner;
        EXPECT_NEAR(expected.texCoord[1], produced.texCoords[2 * corner + 1], 1e-12) << "corner " << corner;
    }
    EXPECT_TRUE(
        std::none_of(produced.vertices.begin(), produced.vertices.end(), [](double x) { return std::isnan(x); }));

    // The whole capture must be exactly one line, with a blank line before it and another after
    // it.
    EXPECT_TRUE(std::regex_match(
        printed, std::regex("\nTotal SuperQuadricShapesProducer N-CP run time: [0-9.e+-]+ msecs\\.\n\n")))
        << printed;
}

TEST(SuperQuadricShapesProducer, WritesOnlyItsOwnPartOfSharedArrays)
{
    // A 3 x 4 shape at double offset 216 of arrays with room on both sides.
    const std::int32_t offset = 216;
    // The texture part then starts at 216 * 2 / 3 = 144, and 72 spare doubles follow the shape.
    // Every margin double must stay NaN.
    const std::size_t shapeDoubles = superQuadricVertexDoubles(3, 4);
    Arrays shared(offset + shapeDoubles + 72);
    testing::internal::CaptureStdout();
    // Same shape as the reference below (preset 5, 3 x 4, factor 1), but split over two workers
    // and placed at the offset.
    SuperQuadricShapesProducer(shared.vertices, shared.normals, shared.texCoords, 4, false, offset, 1.0, 5, 3,
                               workers(2));
    testing::internal::GetCapturedStdout();

    const Arrays alone = produce(5, 3, 4, 1.0, workers(1));
    const auto written = [](const std::vector<double>& array, std::size_t from, std::size_t count,
                            const std::vector<double>& expected) {
        for (std::size_t i = 0; i < array.size(); ++i) {
            const bool inside = i >= from && i < from + count;
            // Inside the slice each double must match the offset-0 reference byte for byte;
            // outside it must still be the NaN fill.
            if (inside ? std::memcmp(&array[i], &expected[i - from], sizeof(double)) != 0 : !std::isnan(array[i]))
                return testing::AssertionFailure() << "double " << i << (inside ? " differs" : " was touched");
        }
        return testing::AssertionSuccess();
    };
    EXPECT_TRUE(written(shared.vertices, offset, shapeDoubles, alone.vertices));
    EXPECT_TRUE(written(shared.normals, offset, shapeDoubles, alone.normals));
    EXPECT_TRUE(written(shared.texCoords, offset * 2 / 3, shapeDoubles * 2 / 3, alone.texCoords));
}

TEST(SuperQuadricShapesProducer, EmptyNormalAndTextureArraysAreNotWritten)
{
    const std::size_t shapeDoubles = superQuadricVertexDoubles(4, 4);
    std::vector<double> vertices(shapeDoubles, unset);
    std::vector<double> none;
    std::vector<double> alsoNone;
    testing::internal::CaptureStdout();
    // Normals and texture coordinates are given as empty vectors; the positions must still match a
    // full run.
    SuperQuadricShapesProducer(vertices, none, alsoNone, 4, false, 0, 1.0, 0, 4, workers(2));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(sameBits(produce(0, 4, 4, 1.0, workers(1)).vertices, vertices));
    // The producer must not resize the empty vectors.
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(alsoNone.empty());
}

// Each attempt to start a worker goes through startThread. Throwing boost::thread_resource_error
// simulates a thread that cannot be created, and the arrays must still equal the single-worker
// reference.
TEST(SuperQuadricShapesProducer, WorkersThatCannotStartHaveTheirRowsGeneratedOnTheCallingThread)
{
    const Arrays reference = produce(7, 38, 38, 1.0, workers(1));
    struct Case {
        const char* name;
        unsigned workerCount;
        std::set<unsigned> failing;
    };
    const Case cases[] = {
        {"the only worker fails", 1, {0}},
        {"the last worker, with the remainder, fails", 8, {7}},
        {"every other worker fails", 4, {1, 3}},
        {"every worker fails", 3, {0, 1, 2}},
    };
    for (const Case& k : cases) {
        std::atomic<unsigned> attempts{0};
        SuperQuadricProducerThreading threading = workers(k.workerCount);
        threading.startThread = [&](const SuperQuadricWorkerBody& body) {
            // The count before the increment is the 0-based index of the start attempt, so failing
            // lists which attempts throw.
            if (k.failing.count(attempts++) > 0)
                throw boost::thread_resource_error(EAGAIN, "no more threads");
            return boost::thread(body);
        };
        EXPECT_TRUE(produce(7, 38, 38, 1.0, threading) == reference) << k.name;
        // A failure must not stop the producer from trying to start the remaining workers.
        EXPECT_EQ(k.workerCount, attempts.load()) << k.name << ": every worker is still attempted";
    }
}

namespace {

struct ShapeSetCase {
    const char* name;
    SuperQuadricShapeSet set;
    // Expected factor for repetition i is (i + 1) / geometryRepetition, as the cases show: 1/3,
    // 2/3, 1 for three repetitions and 0.5, 1 for two.
    std::vector<double> shrinkFactors; // one per repetition
};

Arrays build(const SuperQuadricShapeSet& set, unsigned workerCount, std::string* printed = nullptr)
{
    // Empty arrays: buildShapeArrays must size them itself.
    Arrays arrays(0);
    testing::internal::CaptureStdout();
    buildShapeArrays(set, arrays.vertices, arrays.normals, arrays.texCoords, workers(workerCount));
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = out;
    return arrays;
}

} // namespace

TEST(SuperQuadricShapeSet, EachShapeSitsAtItsOffsetWithItsShrinkFactor)
{
    const ShapeSetCase cases[] = {
        {"smallest grid, three repetitions", {3, 3, 3, false}, {1.0 / 3.0, 2.0 / 3.0, 1.0}},
        {"one repetition", {5, 5, 1, false}, {1.0}},
        {"two repetitions", {4, 4, 2, false}, {0.5, 1.0}},
    };
    for (const ShapeSetCase& k : cases) {
        const SuperQuadricShapeSet& set = k.set;
        std::string printed;
        const Arrays arrays = build(set, 2, &printed);
        const std::size_t shapeDoubles = superQuadricVertexDoubles(set.slices, set.segments);
        // Each repetition holds 12 shapes, one per preset; three repetitions of a 3 x 3 shape make
        // 36 shapes.
        const std::size_t total = 12 * static_cast<std::size_t>(set.geometryRepetition) * shapeDoubles;
        ASSERT_EQ(total, arrays.vertices.size()) << k.name;
        ASSERT_EQ(total, arrays.normals.size()) << k.name;
        ASSERT_EQ(total * 2 / 3, arrays.texCoords.size()) << k.name;
        // Capacity equal to size means the builder allocates exactly what the shapes need.
        EXPECT_EQ(total, arrays.vertices.capacity()) << k.name << ": no room beyond the shapes";

        for (int i = 0; i < set.geometryRepetition; ++i)
            for (int j = 0; j < 12; ++j) {
                const Arrays alone
                    = produce(j, set.slices, set.segments, k.shrinkFactors[static_cast<std::size_t>(i)], workers(1));
                // Shapes sit repetition by repetition, preset by preset. Shape (1, 2) starts at
                // (12 + 2) * shapeDoubles, and its texture part at two thirds of that.
                const std::size_t offset = (12 * static_cast<std::size_t>(i) + j) * shapeDoubles;
                const std::size_t texOffset = (12 * static_cast<std::size_t>(i) + j) * shapeDoubles * 2 / 3;
                const auto slice = [](const std::vector<double>& array, std::size_t from, std::size_t count) {
                    return std::vector<double>(array.begin() + static_cast<std::ptrdiff_t>(from),
                                               array.begin() + static_cast<std::ptrdiff_t>(from + count));
                };
                const std::string where = std::string(k.name) + " shape " + std::to_string(i) + "," + std::to_string(j);
                EXPECT_TRUE(sameBits(alone.vertices, slice(arrays.vertices, offset, shapeDoubles))) << where;
                EXPECT_TRUE(sameBits(alone.normals, slice(arrays.normals, offset, shapeDoubles))) << where;
                EXPECT_TRUE(sameBits(alone.texCoords, slice(arrays.texCoords, texOffset, shapeDoubles * 2 / 3)))
                    << where;
            }

        // One run-time line per shape.
        std::size_t lines = 0;
        // Each occurrence of the marker is one run-time line, so 12 are expected per repetition.
        for (std::size_t at = printed.find("N-CP run time"); at != std::string::npos;
             at = printed.find("N-CP run time", at + 1))
            ++lines;
        EXPECT_EQ(12u * static_cast<std::size_t>(set.geometryRepetition), lines) << k.name;
    }
}

TEST(SuperQuadricShapeSet, RebuildingResizesTheArraysExactly)
{
    Arrays arrays(0);
    // Big, then small, then mid-sized, so a rebuild must both shrink and grow the arrays it is
    // given.
    for (SuperQuadricShapeSet set : {SuperQuadricShapeSet{4, 4, 3, false}, SuperQuadricShapeSet{3, 3, 1, false},
                                     SuperQuadricShapeSet{5, 5, 2, false}}) {
        testing::internal::CaptureStdout();
        buildShapeArrays(set, arrays.vertices, arrays.normals, arrays.texCoords, workers(2));
        testing::internal::GetCapturedStdout();
        const std::size_t total = 12 * static_cast<std::size_t>(set.geometryRepetition)
                                  * superQuadricVertexDoubles(set.slices, set.segments);
        EXPECT_EQ(total, arrays.vertices.size());
        EXPECT_EQ(total, arrays.vertices.capacity());
        EXPECT_EQ(total, arrays.normals.capacity());
        EXPECT_EQ(total * 2 / 3, arrays.texCoords.capacity());
        // A fresh build from empty arrays must equal the rebuilt ones byte for byte, so no stale
        // double of the previous set survives.
        EXPECT_TRUE(build(set, 1) == arrays) << "a rebuild leaves nothing of the previous set";
    }
}

TEST(SuperQuadricShapeSet, ExplosionOnlyAddsItsJitterToUnshrunkPositions)
{
    // With one repetition the shrink factor is 1, so explosion leaves each
    // corner where it was evaluated plus 0..0.1 per coordinate.
    const Arrays plain = build({3, 3, 1, false}, 2);
    const Arrays exploded = build({3, 3, 1, true}, 2);
    ASSERT_EQ(plain.vertices.size(), exploded.vertices.size());
    bool moved = false;
    for (std::size_t i = 0; i < plain.vertices.size(); ++i) {
        // The same set without explosion gives each corner's unjittered position, so the
        // difference is the jitter alone.
        const double jitter = exploded.vertices[i] - plain.vertices[i];
        EXPECT_GE(jitter, 0.0) << i;
        EXPECT_LE(jitter, 0.1 + 1e-12) << i;
        moved = moved || jitter > 0.0;
    }
    EXPECT_TRUE(moved);
    // Explosion touches positions only.
    EXPECT_TRUE(sameBits(plain.normals, exploded.normals));
    EXPECT_TRUE(sameBits(plain.texCoords, exploded.texCoords));
}
