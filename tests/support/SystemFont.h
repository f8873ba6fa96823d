#pragma once
// The overlay's 9x15 font as the system has it, read once per test program;
// a test fails when it cannot be read.

#include "app/BitmapFont.h"

#include <gtest/gtest.h>

namespace testing_gl {

inline const BitmapFont& systemFont()
{
    static const BitmapFont font = [] {
        std::string error;
        auto loaded = loadBitmapFont(fixed9x15FontPath, error);
        if (!loaded)
            ADD_FAILURE() << error;
        return loaded.value_or(BitmapFont{});
    }();
    return font;
}

} // namespace testing_gl
