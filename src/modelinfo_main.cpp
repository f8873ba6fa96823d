// velmora-modelinfo FILE...: checks model files without opening a window.

#include "assets/ModelInfo.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Never freed, and reachable from here until the end: the process ends
    // with the summary, and handing tens of megabytes back to the allocator
    // first would make it merge every small block the import freed, only for
    // the system to discard the heap anyway.
    static ModelArrays& model = *new ModelArrays;
    return runModelInfo(std::vector<std::string>(argv + 1, argv + argc), model);
}
