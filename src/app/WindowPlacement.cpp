#include "app/WindowPlacement.h"

#include <GL/freeglut.h>

unsigned displayModeFor(bool multisampling)
{
    unsigned mode = GLUT_RGBA | GLUT_DOUBLE | GLUT_ACCUM | GLUT_ALPHA | GLUT_DEPTH | GLUT_STENCIL;
    if (multisampling)
        mode |= GLUT_MULTISAMPLE;
    return mode;
}

WindowGeometry windowGeometryFor(int screenWidth, int screenHeight)
{
    // 0.8 is taken in single precision and widened, so the sizes truncate
    // exactly as the original Windows build computed them.
    const double scale = static_cast<double>(0.8f);
    WindowGeometry geometry;
    geometry.width = static_cast<int>(screenWidth * scale);
    geometry.height = static_cast<int>(screenHeight * scale);
    geometry.x = (screenWidth - geometry.width) / 2;
    geometry.y = (screenHeight - geometry.height) / 2;
    return geometry;
}
