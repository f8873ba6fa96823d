/*
 * Maps shader entry names to encoded texts. The generated table is copied into a map once, and a
 * registry of test substitutes, which lookupShaderText checks first, can override or add names
 * while a ShaderTextSubstitute lives.
 */
#include "shaders/EmbeddedShaderLibrary.h"

#include <iostream>

const std::map<std::string, std::string>& embeddedShaderLibrary()
{
    static const std::map<std::string, std::string> library = [] {
        std::map<std::string, std::string> entries;
        // If the table repeats a name, emplace keeps the first entry.
        for (std::size_t i = 0; i < embeddedShaderEntryCount; ++i)
            entries.emplace(embeddedShaderEntries[i].name, embeddedShaderEntries[i].encodedText);
        return entries;
    }();
    return library;
}

namespace {

std::map<std::string, std::string>& substitutes()
{
    static std::map<std::string, std::string> texts;
    return texts;
}

} // namespace

ShaderTextSubstitute::ShaderTextSubstitute(const std::string& entryName, const std::string& encodedText)
    : entryName(entryName)
{
    // operator[] overwrites, so a second live substitute for the same name replaces the first, and
    // either destructor erases the name for both.
    substitutes()[entryName] = encodedText;
}

ShaderTextSubstitute::~ShaderTextSubstitute()
{
    substitutes().erase(entryName);
}

const std::string& lookupShaderText(const std::string& entryName)
{
    // It is a function-local static, so the reference returned for an unknown name stays valid
    // after the call.
    static const std::string empty;
    const auto substitute = substitutes().find(entryName);
    if (substitute != substitutes().end())
        return substitute->second;
    const std::map<std::string, std::string>& library = embeddedShaderLibrary();
    const auto found = library.find(entryName);
    if (found == library.end()) {
        std::cout << "Could not find shader name:\n" << entryName << std::endl;
        return empty;
    }
    return found->second;
}
