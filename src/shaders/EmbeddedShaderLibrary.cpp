#include "shaders/EmbeddedShaderLibrary.h"

#include <iostream>

const std::map<std::string, std::string>& embeddedShaderLibrary()
{
    static const std::map<std::string, std::string> library = [] {
        std::map<std::string, std::string> entries;
        for (std::size_t i = 0; i < embeddedShaderEntryCount; ++i)
            entries.emplace(embeddedShaderEntries[i].name, embeddedShaderEntries[i].encodedText);
        return entries;
    }();
    return library;
}

const std::string& lookupShaderText(const std::string& entryName)
{
    static const std::string empty;
    const std::map<std::string, std::string>& library = embeddedShaderLibrary();
    const auto found = library.find(entryName);
    if (found == library.end()) {
        std::cout << "Could not find shader name:\n" << entryName << std::endl;
        return empty;
    }
    return found->second;
}
