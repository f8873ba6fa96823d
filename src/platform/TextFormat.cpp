/*
 * Writes a float through a default stream, so every report shares one precision.
 */
#include "platform/TextFormat.h"

#include <sstream>

std::string floatText(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}
