#pragma once
// Where the program looks for its data, relative to the working directory,
// and the files it uses when the command line names none. The asset
// generator writes the defaults under the same names.

constexpr const char* texturesDirectoryName = "Textures/";
constexpr const char* modelsDirectoryName = "Models/";
constexpr const char* defaultTextureFileName = "texture.png";
constexpr const char* defaultModelFileName = "dragon.ply";
constexpr const char* defaultModelLoaderDescriptorFileName = "ModelLoaderDescriptor.tsr";
