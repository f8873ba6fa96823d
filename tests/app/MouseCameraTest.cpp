/*
 * Drives applyMouseButton and applyMouseMotion with a Camera record. It carries the angle, pan and
 * zoom fields those functions change, plus the MouseCamera record of buttons and position. The
 * cases pin down the wheel step, press and release tracking, and how each dragging button maps
 * pixel movement onto the camera.
 */
#include "app/MouseCamera.h"

#include <gtest/gtest.h>

namespace {

// The camera fields as ViewSettings holds them, and the mouse's own record.
struct Camera {
    MouseCamera mouse;
    double cameraAngleX = 0, cameraAngleY = 0;
    double cameraPanX = 0, cameraPanY = 0;
    double cameraZoom = 0;
};

} // namespace

TEST(MouseCamera, WheelStepsDependOnZoomAndIgnoreState)
{
    // Buttons 3 and 4 step the zoom down and up. The step is 0.15 at zoom 0 and -2 and 0.3 at zoom
    // 10, whatever the state value.
    const struct {
        double zoom;
        int button;
        int state;
        double expected;
    } cases[] = {
        {0.0, 4, 0, 0.15}, {0.0, 3, 1, -0.15}, {-2.0, 4, 0, -1.85}, {10.0, 4, 0, 10.3}, {10.0, 3, 1, 9.7},
    };
    for (const auto& c : cases) {
        Camera camera;
        camera.cameraZoom = c.zoom;
        applyMouseButton(camera.mouse, camera, c.button, c.state, 7, 9);
        EXPECT_DOUBLE_EQ(c.expected, camera.cameraZoom) << c.zoom << " button " << c.button;
        EXPECT_EQ(7, camera.mouse.mouseX);
        EXPECT_EQ(9, camera.mouse.mouseY);
    }
}

TEST(MouseCamera, ButtonsFollowPressAndRelease)
{
    Camera camera;
    applyMouseButton(camera.mouse, camera, 0, 0, 1, 1);
    applyMouseButton(camera.mouse, camera, 2, 0, 1, 1);
    EXPECT_TRUE(camera.mouse.leftButtonDown);
    EXPECT_TRUE(camera.mouse.rightButtonDown);
    applyMouseButton(camera.mouse, camera, 0, 1, 1, 1);
    applyMouseButton(camera.mouse, camera, 2, 7, 1, 1); // unknown state: unchanged
    applyMouseButton(camera.mouse, camera, 9, 0, 5, 6); // unknown button: only the position
    EXPECT_FALSE(camera.mouse.leftButtonDown);
    EXPECT_TRUE(camera.mouse.rightButtonDown);
    EXPECT_FALSE(camera.mouse.middleButtonDown);
    EXPECT_EQ(5, camera.mouse.mouseX);
    EXPECT_EQ(6, camera.mouse.mouseY);
}

TEST(MouseCamera, DraggingRotatesPansAndZooms)
{
    {
        SCOPED_TRACE("right drag from zoom 0 and 20");
        for (const auto& c : {std::pair<double, double>{0.0, 0.5}, {20.0, 21.5}}) {
            Camera camera;
            camera.cameraZoom = c.first;
            // A right drag of 10 pixels down adds 0.5 at zoom 0 but 1.5 at zoom 20, so the drag's
            // zoom rate grows with the zoom.
            applyMouseButton(camera.mouse, camera, 2, 0, 100, 100);
            applyMouseMotion(camera.mouse, camera, 100, 110);
            EXPECT_DOUBLE_EQ(c.second, camera.cameraZoom);
            EXPECT_EQ(110, camera.mouse.mouseY);
        }
    }
    {
        SCOPED_TRACE("middle drag pans");
        Camera camera;
        applyMouseButton(camera.mouse, camera, 1, 0, 0, 0);
        // A middle drag of 100 pixels each way pans by 0.005 per pixel, with the vertical pan
        // running against y.
        applyMouseMotion(camera.mouse, camera, 100, 100);
        EXPECT_DOUBLE_EQ(0.5, camera.cameraPanX);
        EXPECT_DOUBLE_EQ(-0.5, camera.cameraPanY);
    }
    {
        SCOPED_TRACE("left wins over middle");
        Camera camera;
        applyMouseButton(camera.mouse, camera, 0, 0, 10, 10);
        applyMouseButton(camera.mouse, camera, 1, 0, 10, 10);
        // With left and middle both down, a move of 5 right and 20 down turns the angles by +5
        // about Y and -20 about X and leaves the pan alone.
        applyMouseMotion(camera.mouse, camera, 15, 30);
        EXPECT_DOUBLE_EQ(5.0, camera.cameraAngleY);
        EXPECT_DOUBLE_EQ(-20.0, camera.cameraAngleX);
        EXPECT_DOUBLE_EQ(0.0, camera.cameraPanX);
        EXPECT_EQ(15, camera.mouse.mouseX);
    }
    {
        SCOPED_TRACE("no button: nothing, not even the position");
        Camera camera;
        applyMouseMotion(camera.mouse, camera, 50, 60);
        EXPECT_EQ(0, camera.mouse.mouseX);
        EXPECT_DOUBLE_EQ(0.0, camera.cameraAngleY);
    }
}
