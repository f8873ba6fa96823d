// velmora-assetgen RUN_DIRECTORY: writes the default models, model list and
// texture into RUN_DIRECTORY/Models and RUN_DIRECTORY/Textures.

#include "DefaultAssets.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "Usage: velmora-assetgen RUN_DIRECTORY" << std::endl;
        return 2;
    }
    std::string error;
    if (!writeDefaultAssets(argv[1], error)) {
        std::cerr << "velmora-assetgen: " << error << std::endl;
        return 1;
    }
    return 0;
}
