/*
 * Describes a cube with corners at -1 and 1 and either projects its face diagonals to window
 * coordinates or draws its top and bottom faces in immediate mode. fromTheCamera pushes the
 * modelview matrix, applies the scene's camera, runs the callback and pops, so the modelview
 * matrix is left as it was. cubeFaceDiagonals reads the projection matrix and viewport the current
 * context holds, so the scene's projection and viewport must already be set. drawTopAndBottomFaces
 * also restores every attribute it changes.
 */
#include "bench/CubeViews.h"

#include "app/TestInterface.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <array>

namespace {

using Corner = std::array<double, 3>;
using Face = std::array<Corner, 4>;

// A face of the cube at ±1 on one axis, its corners in order around it.
Face faceOf(int axis, double side)
{
    // u and v are the other two axes in cyclic order: axis 1 (y) gives u = z and v = x.
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    // The corners go around the square, so corners 0 and 2, and corners 1 and 3, are the
    // diagonals.
    const double around[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Face face{};
    for (int corner = 0; corner < 4; ++corner) {
        face[corner][axis] = side;
        face[corner][u] = around[corner][0];
        face[corner][v] = around[corner][1];
    }
    return face;
}

// Runs draw with the scene's camera applied on top of its view.
template <class Draw> void fromTheCamera(const TestInterface& scene, Draw draw)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    scene.applyCameraTransform();
    draw();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace

std::vector<PixelSegment> cubeFaceDiagonals(const TestInterface& scene)
{
    std::array<GLdouble, 16> modelview{};
    std::array<GLdouble, 16> projection{};
    std::array<GLint, 4> viewport{};
    // Only the modelview matrix is read under the camera; the projection matrix and viewport are
    // read outside it, since the camera transform runs with the modelview matrix selected.
    fromTheCamera(scene, [&] { glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data()); });
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    const auto project = [&](const Corner& c, double& x, double& y) {
        // The depth gluProject returns is not used.
        GLdouble z = 0.0;
        gluProject(c[0], c[1], c[2], modelview.data(), projection.data(), viewport.data(), &x, &y, &z);
    };
    std::vector<PixelSegment> diagonals;
    for (int axis = 0; axis < 3; ++axis)
        for (double side : {-1.0, 1.0}) {
            const Face face = faceOf(axis, side);
            // start 0 and 1 give the face's two diagonals, so the result has 6 faces times 2 = 12
            // segments.
            for (int start = 0; start < 2; ++start) {
                PixelSegment segment{};
                project(face[start], segment.x0, segment.y0);
                project(face[start + 2], segment.x1, segment.y1);
                diagonals.push_back(segment);
            }
        }
    return diagonals;
}

void drawTopAndBottomFaces(const TestInterface& scene, bool wireframe)
{
    // Pushing every attribute lets the clear colour, polygon mode and culling return to the
    // scene's values at the pop.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const float background = scene.whiteBackground ? 1.0f : 0.0f;
    glClearColor(background, background, background, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Culling is off, so each face is drawn whichever way its corners wind from the camera.
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    fromTheCamera(scene, [] {
        glBegin(GL_QUADS);
        for (double side : {1.0, -1.0})
            for (const Corner& corner : faceOf(1, side)) {
                // A corner's colour is its position; below zero it clamps.
                glColor3d(corner[0], corner[1], corner[2]);
                glVertex3d(corner[0], corner[1], corner[2]);
            }
        glEnd();
    });
    glPopAttrib();
}
