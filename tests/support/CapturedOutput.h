#pragma once
// Collects what a scene writes through std::cout while the object lives,
// so a test can read the program's messages.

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

    std::string str() const { return text.str(); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream in(text.str());
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }

    // What was written since the last call.
    std::string takeNew()
    {
        const std::string all = text.str();
        const std::string fresh = all.substr(taken);
        taken = all.size();
        return fresh;
    }

private:
    std::ostringstream text;
    std::streambuf* previous;
    std::size_t taken = 0;
};
