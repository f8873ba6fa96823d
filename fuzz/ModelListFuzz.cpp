// The model list file, read from the fuzzer's bytes as from a file.

#include "FuzzSupport.h"
#include "assets/ModelLoaderDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The same prefix is given to the reader and then checked on every returned path, so the part
    // after it can be checked on its own.
    const std::string directory = "Models/";
    // The bytes, NULs and all, become a stream, so the reader consumes them as it would a file.
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::string& path : readModelLoaderDescriptorLines(in, directory)) {
        require(path.compare(0, directory.size(), directory) == 0, "every path starts with the model directory");
        const std::string name = path.substr(directory.size());
        require(!name.empty() && name.size() <= maxModelLoaderDescriptorLine, "a name has 1 to 1023 characters");
        // Indexing name[0] is only reached once the line above has required a non-empty name.
        require(name[0] != '#', "comment lines are skipped");
        require(name.find('\n') == std::string::npos, "a name holds no line feed");
    }
    return 0;
}
