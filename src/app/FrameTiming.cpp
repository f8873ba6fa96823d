/*
 * Formats the frame-rate string and draws one line of host bitmap text, with lighting and
 * texturing off while the glyphs are drawn.
 */
#include "app/FrameTiming.h"

#include "app/SceneHost.h"

#include <GL/glew.h>

#include <cstdio>

void drawBitmapText(SceneHost& host, const char* text, int x, int y, const float colour[4])
{
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(colour);
    glRasterPos2i(x, y);
    host.drawGlyphs(text);
    // The pop restores lighting to its prior state, but GL_TEXTURE_2D is in no pushed bit, so it
    // stays enabled.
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
