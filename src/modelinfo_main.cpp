// velmora-modelinfo FILE...: checks model files without opening a window.

#include "assets/ModelInfo.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    return runModelInfo(std::vector<std::string>(argv + 1, argv + argc));
}
