// Time and peak memory of a full superquadric shape-set rebuild at three
// sizes, and the producer's speed-up with every logical processor over a
// single worker. Linux only: peak memory is read from /proc/self/status after
// resetting the high-water mark through /proc/self/clear_refs.

#include "platform/Platform.h"
#include "geometry/SuperQuadricShapesProducer.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// The producer prints one line per shape; thousands of them would drown the
// figures.
class QuietStandardOutput {
public:
    QuietStandardOutput()
        : saved(std::cout.rdbuf(&sink))
    {
    }
    ~QuietStandardOutput() { std::cout.rdbuf(saved); }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    struct NullBuffer : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
    };
    NullBuffer sink;
    std::streambuf* saved;
};

// A field of /proc/self/status in KiB (VmRSS, VmHWM), or -1.
long statusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            std::istringstream value(line.substr(field.size() + 1));
            long kib = -1;
            value >> kib;
            return kib;
        }
    return -1;
}

// Makes VmHWM start again from the current resident size.
bool resetPeakResidentSize()
{
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return static_cast<bool>(clearRefs);
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double mebibytes(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

void measureRebuild(std::int32_t slices, std::int32_t repetitions)
{
    const SuperQuadricShapeSet set{slices, slices, repetitions, false};
    std::vector<double> vertices;
    std::vector<double> normals;
    std::vector<double> texCoords;

    const long baseKiB = statusKiB("VmRSS");
    const bool peakReset = resetPeakResidentSize();
    const auto start = std::chrono::steady_clock::now();
    {
        QuietStandardOutput quiet;
        buildShapeArrays(set, vertices, normals, texCoords);
    }
    const auto stop = std::chrono::steady_clock::now();
    const long peakKiB = statusKiB("VmHWM");

    const double arrayBytes
        = static_cast<double>(vertices.capacity() + normals.capacity() + texCoords.capacity()) * sizeof(double);
    std::cout << "buildShapeArrays " << slices << " slices, " << repetitions
              << (repetitions == 1 ? " repetition: " : " repetitions: ") << std::fixed << std::setprecision(3)
              << seconds(stop - start) << " s, arrays " << std::setprecision(1) << mebibytes(arrayBytes) << " MiB";
    if (peakReset && baseKiB >= 0 && peakKiB >= 0) {
        const double peakBytes = static_cast<double>(peakKiB - baseKiB) * 1024.0;
        std::cout << ", peak memory +" << mebibytes(peakBytes) << " MiB (beyond the arrays "
                  << mebibytes(peakBytes - arrayBytes) << " MiB)";
    } else {
        std::cout << ", peak memory not measurable here";
    }
    std::cout << std::endl;
}

// One run of the producer over every shape of a prepared set, in seconds.
double timeProducer(const SuperQuadricShapeSet& set, std::vector<double>& vertices, std::vector<double>& normals,
                    std::vector<double>& texCoords, unsigned workerCount)
{
    SuperQuadricProducerThreading threading;
    threading.workerCount = workerCount;
    const std::size_t shapeDoubles = superQuadricVertexDoubles(set.slices, set.segments);
    QuietStandardOutput quiet;
    const auto start = std::chrono::steady_clock::now();
    std::size_t offset = 0;
    for (std::int32_t i = 0; i < set.geometryRepetition; ++i)
        for (int j = 0; j < kSuperQuadricPresetCount; ++j) {
            SuperQuadricShapesProducer(vertices, normals, texCoords, set.segments, false,
                                       static_cast<std::int32_t>(offset),
                                       static_cast<double>(i + 1) / set.geometryRepetition, j, set.slices, threading);
            offset += shapeDoubles;
        }
    return seconds(std::chrono::steady_clock::now() - start);
}

// The same fixed arithmetic on `threads` threads at once, in seconds: the
// speed-up this machine itself allows. Two virtual processors that share a
// physical core, or a busy host, give well under 2.
double timeFixedWork(unsigned threads)
{
    const auto work = [] {
        volatile double sink = 0.0;
        double sum = 0.0;
        for (int i = 0; i < 20000000; ++i)
            sum += std::sin(i * 1e-7) * std::cos(i * 1e-7);
        sink = sum;
        (void)sink;
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<boost::thread> running;
    for (unsigned i = 0; i < threads; ++i)
        running.emplace_back(work);
    for (boost::thread& thread : running)
        thread.join();
    return seconds(std::chrono::steady_clock::now() - start);
}

} // namespace

int main()
{
    const unsigned processors = static_cast<unsigned>(logicalProcessorCount());
    std::cout << "superquadric_bench: " << processors << " logical processors" << std::endl;

    measureRebuild(38, 1);
    measureRebuild(50, 10);
    measureRebuild(50, 250);

    const SuperQuadricShapeSet set{50, 50, 20, false};
    std::vector<double> vertices;
    std::vector<double> normals;
    std::vector<double> texCoords;
    {
        QuietStandardOutput quiet;
        buildShapeArrays(set, vertices, normals, texCoords);
    }
    // Runs alternate between the two worker counts so that a passing load on
    // the machine touches both alike; the best run of each counts.
    constexpr int runs = 5;
    double single = 0.0;
    double all = 0.0;
    for (int run = 0; run < runs; ++run) {
        const double one = timeProducer(set, vertices, normals, texCoords, 1);
        const double many = timeProducer(set, vertices, normals, texCoords, processors);
        single = run == 0 ? one : std::min(single, one);
        all = run == 0 ? many : std::min(all, many);
    }
    double ceilingOne = 0.0;
    double ceilingAll = 0.0;
    for (int run = 0; run < runs; ++run) {
        const double one = timeFixedWork(1);
        const double many = timeFixedWork(processors);
        ceilingOne = run == 0 ? one : std::min(ceilingOne, one);
        ceilingAll = run == 0 ? many : std::min(ceilingAll, many);
    }
    std::cout << std::fixed << std::setprecision(2)
              << "machine ceiling (the same work on every processor at once, best of " << runs
              << "): " << processors * ceilingOne / ceilingAll << std::endl;
    std::cout << std::fixed << std::setprecision(3) << "producer at 50 slices, 20 repetitions (best of " << runs
              << "): 1 worker " << single << " s, " << processors << " workers " << all << " s" << std::endl;
    std::cout << "producer speed-up: " << std::setprecision(2) << single / all << std::endl;
    return 0;
}
