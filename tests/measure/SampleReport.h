#pragma once
// A two-combination report whose figures are worked out by hand in the
// tests that use it.

#include "measure/BenchReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Test 1: frames 10 20 30 | 40 50 ms. Sorted 10..50: p5 12, p50 30
// (33.33 FPS), p95 48, p99 49.6, max 50; repeat medians 20 and 45 ms, so
// 50 and 22.22 FPS. Test 2: frames 4 5 | 6 ms: p50 5 (200 FPS), p5 4.1,
// p95 5.9, p99 5.98, max 6; repeat medians 4.5 and 6 ms, so 222.22 and
// 166.67 FPS; its name and first error need quoting everywhere.
inline BenchReport sampleReport()
{
    BenchReport report;
    report.programVersion = "7.0.0.0";
    report.driver = {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Compatibility Profile) Mesa 22.3.6", "4.50",
                     "egl surfaceless"};
    report.machine = {2, 3ull * 1048576 + 5};
    report.width = 640;
    report.height = 480;
    report.warmupFrames = 2;
    report.measuredFrames = 3;
    report.repeats = 2;

    CombinationResult immediate;
    immediate.test = 1;
    immediate.name = "Immediate mode / fixed";
    immediate.cachingMethod = "Immediate mode";
    immediate.lightingModel = "fixed";
    immediate.geometryShader = "none";
    immediate.trianglesPerFrame = 1000;
    immediate.repeatFrameMilliseconds = {{10, 20, 30}, {40, 50}};

    CombinationResult odd;
    odd.test = 2;
    odd.name = "Fancy \"quoted\", name / Phong / fog";
    odd.cachingMethod = "VBOs";
    odd.lightingModel = "Phong";
    odd.geometryShader = "normals";
    odd.lod = true;
    odd.effect = "fog";
    odd.trianglesPerFrame = 2e6;
    odd.repeatFrameMilliseconds = {{4, 5}, {6}};
    odd.glErrors = 1;
    odd.debugMessages = 2;
    odd.firstError = "GL_INVALID_ENUM\nsecond line";

    report.combinations = {immediate, odd};
    return report;
}

// The sample report with where its time went, and a third combination
// that crashed. Test 1's combination: CPU 12 + 3 = 15 ms of a 30 ms wall
// frame (50 %), the drawing thread 9 ms (30 %), GPU 6 ms (20 %); lows 1000 / 49.6 = 20.16 and, p99.9 at
// rank 0.999 * 4 = 3.996 being 49.96 ms, 1000 / 49.96 = 20.02 FPS; its
// window sizes lie on 2 + 5 ms per megapixel: 2 + 5 * 0.3072 = 3.536,
// 2 + 5 * 0.9216 = 6.608, 2 + 5 * 2.0736 = 12.368, a fill share of
// 10.368 / 12.368 = 83.8 %. Test 2's: CPU 4 + 1.5 = 5.5 ms of 5 ms (110 %),
// the drawing thread 2 ms (40 %),
// no GPU figure; lows 1000 / 5.98 = 167.22 and, p99.9 at rank 1.998 being
// 5.998 ms, 1000 / 5.998 = 166.72 FPS; one window size only.
inline BenchReport timedSampleReport()
{
    BenchReport report = sampleReport();
    report.shaderBuilds = {{2, "Phong", 12.5, 3.25}, {2, "Toon", 8, 1.5}};

    CombinationResult& immediate = report.combinations[0];
    immediate.cpuUserMsPerFrame = 12;
    immediate.cpuSystemMsPerFrame = 3;
    immediate.wallMsPerFrame = 30;
    immediate.drawThreadMsPerFrame = 9;
    immediate.gpuMsPerFrame = 6;
    immediate.gpuPassMs = {{"environment", 1.5}, {"scene", 4}, {"overlay", 0.5}};
    immediate.drawCallsPerFrame = 1200;
    immediate.stateChangesPerFrame = 40;
    immediate.bytesUploadedPerFrame = 1572864; // 1.5 MiB
    immediate.firstFrameMs = 85.5;
    immediate.scalingPoints = {{307200, 3.536}, {921600, 6.608}, {2073600, 12.368}};

    CombinationResult& odd = report.combinations[1];
    odd.cpuUserMsPerFrame = 4;
    odd.cpuSystemMsPerFrame = 1.5;
    odd.wallMsPerFrame = 5;
    odd.drawThreadMsPerFrame = 2;
    odd.gpuTimeUnavailable = "no timer queries";
    odd.drawCallsPerFrame = 3;
    odd.firstFrameMs = 12.5;
    odd.scalingPoints = {{307200, 5}};

    CombinationResult crashed;
    crashed.test = 2;
    crashed.name = "VAOs / Toon";
    crashed.cachingMethod = "VAOs";
    crashed.lightingModel = "Toon";
    crashed.geometryShader = "none";
    crashed.status = "crashed: SIGSEGV";
    report.combinations.push_back(crashed);
    return report;
}

// A file under the test's temporary directory.
inline std::string temporaryFile(const std::string& name)
{
    return ::testing::TempDir() + name;
}

inline void writeTextFile(const std::string& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// Runs a python3 script on a file and returns what it prints (standard
// error included, so a failure shows in the comparison).
inline std::string runPython(const std::string& script, const std::string& file)
{
    std::string scriptFile = temporaryFile("measure_check.py");
    writeTextFile(scriptFile, script);
    std::string command = "python3 '" + scriptFile + "' '" + file + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}
