#pragma once
// Generation of superquadric shapes into shared arrays on worker threads (one
// per logical processor, rows split evenly, the remainder to the last), and
// the rebuild of the Super Quadrics Tests scene's whole shape set.

#include "platform/Platform.h"
#include "geometry/SuperQuadric.h"

#include <boost/function.hpp>
#include <boost/thread/thread.hpp>

#include <cstdint>
#include <functional>
#include <vector>

// A worker's body with its arguments bound.
using SuperQuadricWorkerBody = boost::function<void()>;

// Starts a thread running body; reports failure by throwing
// boost::thread_resource_error, as boost::thread does.
using SuperQuadricThreadStarter = std::function<boost::thread(const SuperQuadricWorkerBody& body)>;

boost::thread startSuperQuadricThread(const SuperQuadricWorkerBody& body);

// How the producer runs its workers; tests choose the count and replace the
// thread start.
struct SuperQuadricProducerThreading {
    unsigned workerCount = static_cast<unsigned>(logicalProcessorCount());
    SuperQuadricThreadStarter startThread = startSuperQuadricThread;
};

// Body of worker `threadIndex` of shape->workerCount: rows
// threadIndex·rowsPerThread up to the next block, the last worker also the
// rows the even split leaves over.
void superQuadricWorker(const SuperQuadricShape* shape, const SuperQuadricSettings* settings, double du, double dv,
                        double dTexU, double dTexV, std::uint32_t threadIndex, std::uint32_t rowsPerThread);

// Generates preset `presetIndex` with positions and normals from double
// `offset` of the arrays and texture coordinates from 2·offset/3, then prints
// its run time. Normals and texture coordinates are written only when their
// array is not empty. The arrays must already hold the shape at that offset.
// A worker that cannot be started has its rows generated on the calling
// thread.
void SuperQuadricShapesProducer(std::vector<double>& vertices, std::vector<double>& normals,
                                std::vector<double>& texCoords, std::int32_t vSegments, bool explode,
                                std::int32_t offset, double shrinkFactor, int presetIndex, std::int32_t uSegments,
                                const SuperQuadricProducerThreading& threading = {});

// The scene settings a rebuild of the shape set reads.
struct SuperQuadricShapeSet {
    std::int32_t slices = 38; // rows of each shape, 3..50
    std::int32_t segments = 38; // columns of each shape, 3..50
    std::int32_t geometryRepetition = 1; // 1..250
    bool useGeometryExplosion = false;
};

// Sizes the three arrays to the twelve presets times the repetition count
// and produces every shape: repetition i (of R) shrunk by (i + 1)/R, shape
// (i, j) from double offset (12·i + j)·slices·segments·18.
void buildShapeArrays(const SuperQuadricShapeSet& set, std::vector<double>& vertices, std::vector<double>& normals,
                      std::vector<double>& texCoords, const SuperQuadricProducerThreading& threading = {});
