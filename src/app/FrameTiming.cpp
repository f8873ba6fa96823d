#include "app/FrameTiming.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdio>

void drawBitmapText(const char* text, int x, int y, const float colour[4])
{
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(colour);
    glRasterPos2i(x, y);
    for (const char* c = text; *c != '\0'; ++c)
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, static_cast<unsigned char>(*c));
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glPopAttrib();
}

std::string frameRateText(int framesCounted)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.1f FPS", static_cast<double>(framesCounted));
    return buffer;
}
