#pragma once
// The few ways every report and message writes a value.

#include <string>

// Toggles report their new state as "on" or "off".
inline const char* onOffText(bool value)
{
    return value ? "on" : "off";
}

// Reports print booleans as "true" or "false".
inline const char* trueFalseText(bool value)
{
    return value ? "true" : "false";
}

// A float as an output stream prints it by default (six significant
// digits, no trailing zeros): "0.65", "32", "1e-05".
std::string floatText(float value);
