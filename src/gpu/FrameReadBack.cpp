#include "gpu/FrameReadBack.h"

#include <GL/glew.h>

std::vector<std::uint8_t> readBackBuffer(int width, int height)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    // Rows packed without padding, whatever the width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer holds the frame just drawn; the front one may hold
    // nothing at all while the window is not mapped.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}
