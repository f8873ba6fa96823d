#pragma once
// Collects what is written through std::cout while the object lives, so
// the bench can tell a scene's messages from its own lines and a test can
// read the program's messages.

#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

class CapturedOutput {
public:
    CapturedOutput()
        : previous(std::cout.rdbuf(text.rdbuf()))
    {
    }
    ~CapturedOutput() { std::cout.rdbuf(previous); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Where std::cout wrote before, for lines that must not be captured.
    std::streambuf* original() const { return previous; }

    // What was written since the last takeNew(), or since the start.
    std::string str() const { return text.str(); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream in(text.str());
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

    // What was written since the last call. The text is dropped, so a long
    // bench run does not keep every frame's messages.
    std::string takeNew()
    {
        std::string fresh = text.str();
        text.str("");
        return fresh;
    }

private:
    std::ostringstream text;
    std::streambuf* previous;
};
