/*
 * Fills shared position, normal and texture-coordinate arrays with superquadric presets, splitting
 * each shape's rows across worker threads. buildShapeArrays sizes the arrays once, then calls
 * SuperQuadricShapesProducer for every repetition and preset at consecutive offsets. The producer
 * builds the preset settings and a SuperQuadricShape pointing into the arrays, then binds
 * superQuadricWorker once per worker. Each worker computes its own row range, so workers write
 * disjoint cells of the same arrays. The shape, settings and options live on the producer's stack,
 * so every worker must be joined or run before it returns.
 */
#include "geometry/SuperQuadricShapesProducer.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iostream>
#include <memory>

namespace {

// Sizes an array to exactly `size` zeros. Storage of another size is released
// before the new block is taken: growing in place would hold the old and the
// new block at once, and vector growth would round the capacity up.
void resizeToZeros(std::vector<double>& array, std::size_t size)
{
    if (array.capacity() != size)
        std::vector<double>().swap(array);
    array.assign(size, 0.0);
}

} // namespace

boost::thread startSuperQuadricThread(const SuperQuadricWorkerBody& body)
{
    // The default starter: the boost::thread constructor throws boost::thread_resource_error when
    // the thread cannot be created, which the producer catches.
    return boost::thread(body);
}

void superQuadricWorker(const SuperQuadricShape* shape, const SuperQuadricSettings* settings, double du, double dv,
                        double dTexU, double dTexV, std::uint32_t threadIndex, std::uint32_t rowsPerThread)
{
    const std::uint32_t workers = shape->workerCount;
    // Example: 38 rows and 4 workers give 9 rows each, so workers 0..2 take [0, 9), [9, 18) and
    // [18, 27), and worker 3 takes [27, 36) plus 38 % 4 = 2, ending at 38. With more workers than
    // rows, rowsPerThread is 0, the others get empty ranges and the last takes every row.
    const std::uint32_t firstRow = threadIndex * rowsPerThread;
    std::uint32_t lastRow = firstRow + rowsPerThread;
    if (threadIndex + 1 == workers)
        lastRow += static_cast<std::uint32_t>(settings->uSegments) % workers;
    generateSuperQuadricRows(*shape, static_cast<std::int32_t>(firstRow), static_cast<std::int32_t>(lastRow), du, dv,
                             dTexU, dTexV);
}

void SuperQuadricShapesProducer(std::vector<double>& vertices, std::vector<double>& normals,
                                std::vector<double>& texCoords, std::int32_t vSegments, bool explode,
                                std::int32_t offset, double shrinkFactor, int presetIndex, std::int32_t uSegments,
                                const SuperQuadricProducerThreading& threading)
{
    SuperQuadricOptions options;
    // Shrinking is always on, but shrinkTriangle leaves positions untouched at factor 1 unless
    // explosion is set.
    options.reverseWinding = true;
    options.generateNormals = !normals.empty();
    options.generateTexCoords = !texCoords.empty();
    options.shrink = true;
    options.shrinkFactor = shrinkFactor;
    options.explode = explode;

    const std::unique_ptr<SuperQuadricSettings> settings = makeSuperQuadricPreset(presetIndex, uSegments, vSegments);
    // A count of 0 is raised to 1, so the row split below never divides by zero.
    const unsigned workerCount = std::max(1u, threading.workerCount);

    const auto vertexOffset = static_cast<std::size_t>(offset);
    // Sizing the arrays is the caller's duty; checked in debug builds only.
    assert(vertexOffset + superQuadricVertexDoubles(uSegments, vSegments) <= vertices.size());
    assert(!options.generateNormals
           || vertexOffset + superQuadricVertexDoubles(uSegments, vSegments) <= normals.size());
    assert(!options.generateTexCoords
           || 2 * (vertexOffset + superQuadricVertexDoubles(uSegments, vSegments)) / 3 <= texCoords.size());

    SuperQuadricShape shape;
    shape.vertices = vertices.data() + vertexOffset;
    shape.normals = options.generateNormals ? normals.data() + vertexOffset : nullptr;
    // An offset that is a multiple of 3 maps exactly; buildShapeArrays only passes multiples of
    // 18.
    shape.texCoords = options.generateTexCoords ? texCoords.data() + (2 * vertexOffset) / 3 : nullptr;
    shape.settings = settings.get();
    shape.kind = settings->kind;
    shape.options = &options;
    shape.workerCount = workerCount;

    const double du = (settings->uMax - settings->uMin) / settings->uSegments;
    const double dv = (settings->vMax - settings->vMin) / settings->vSegments;
    const double dTexU = (settings->texU1 - settings->texU0) / settings->uSegments;
    const double dTexV = (settings->texV1 - settings->texV0) / settings->vSegments;

    const std::int64_t frequency = highResolutionFrequency();
    // Default-constructed threads are not joinable, so slots whose start failed are skipped by the
    // join loop.
    std::vector<boost::thread> threads(workerCount);
    std::vector<SuperQuadricWorkerBody> unstarted;
    const std::uint32_t rowsPerThread = static_cast<std::uint32_t>(uSegments) / workerCount;

    // The timed span covers thread starts, rows run on this thread and all joins.
    const std::int64_t start = readHighResolutionCounter();
    for (std::uint32_t i = 0; i < workerCount; ++i) {
        SuperQuadricWorkerBody body
            = boost::bind(&superQuadricWorker, &shape, settings.get(), du, dv, dTexU, dTexV, i, rowsPerThread);
        try {
            threads[i] = threading.startThread(body);
        } catch (const boost::thread_resource_error&) {
            // Out of threads (or of memory for one): the shape must still be
            // complete, so its rows wait for the calling thread.
            unstarted.push_back(body);
        }
    }
    // Rows of failed workers run only after every start was attempted, so they overlap the workers
    // that did start.
    for (const SuperQuadricWorkerBody& body : unstarted)
        body();
    for (boost::thread& thread : threads)
        if (thread.joinable())
            thread.join();
    const std::int64_t stop = readHighResolutionCounter();

    // tick is microseconds per counter count; each reading is converted before subtracting, and
    // the difference is scaled by 0.001 to milliseconds.
    const double tick = 1000000.0 / static_cast<double>(frequency);
    const double milliseconds = (static_cast<double>(stop) * tick - static_cast<double>(start) * tick) * 0.001;
    std::cout << "\nTotal SuperQuadricShapesProducer N-CP run time: " << milliseconds << " msecs.\n" << std::endl;
}

void buildShapeArrays(const SuperQuadricShapeSet& set, std::vector<double>& vertices, std::vector<double>& normals,
                      std::vector<double>& texCoords, const SuperQuadricProducerThreading& threading)
{
    // A negative repetition count is clamped to 0, which sizes all three arrays to empty and
    // produces nothing.
    const std::int32_t repetitions = std::max(0, set.geometryRepetition);
    const std::size_t shapeDoubles = superQuadricVertexDoubles(set.slices, set.segments);
    const std::size_t total
        = static_cast<std::size_t>(repetitions) * static_cast<std::size_t>(kSuperQuadricPresetCount) * shapeDoubles;

    resizeToZeros(vertices, total);
    resizeToZeros(normals, total);
    // total is a multiple of 18, so two thirds of it is exact.
    resizeToZeros(texCoords, 2 * total / 3);

    std::size_t offset = 0;
    for (std::int32_t i = 0; i < repetitions; ++i) {
        // Example: with 4 repetitions the factors are 0.25, 0.5, 0.75 and 1, the last leaving its
        // shapes unshrunk.
        const double shrinkFactor = static_cast<double>(i + 1) / repetitions;
        for (int j = 0; j < kSuperQuadricPresetCount; ++j) {
            SuperQuadricShapesProducer(vertices, normals, texCoords, set.segments, set.useGeometryExplosion,
                                       static_cast<std::int32_t>(offset), shrinkFactor, j, set.slices, threading);
            // For 38 by 38 segments each shape takes 38·38·18 = 25992 doubles.
            offset += shapeDoubles;
        }
    }
}
