#include "shaders/ShaderBuildTimes.h"

#include <mutex>

namespace Velmora {

namespace {

// Programs are built on the drawing thread, but a tool may take the record
// from another one.
std::mutex recordLock;
std::vector<ShaderBuildTime> record;

} // namespace

void recordShaderBuildTime(const ShaderBuildTime& time)
{
    const std::lock_guard<std::mutex> lock(recordLock);
    record.push_back(time);
}

std::vector<ShaderBuildTime> takeShaderBuildTimes()
{
    const std::lock_guard<std::mutex> lock(recordLock);
    std::vector<ShaderBuildTime> taken;
    taken.swap(record);
    return taken;
}

} // namespace Velmora
