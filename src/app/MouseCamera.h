#pragma once
// The mouse camera every scene shares: buttons and wheel, and dragging.
// The buttons held and the last position are the mouse's own record; the
// camera it moves is any record with the camera fields of ViewSettings, so
// the arithmetic tests without a window.

struct MouseCamera {
    bool leftButtonDown = false;
    bool middleButtonDown = false;
    bool rightButtonDown = false;
    double mouseX = 0.0;
    double mouseY = 0.0;
};

// freeglut numbering: buttons 0 left, 1 middle, 2 right, 3 and 4 the wheel;
// state 0 pressed, 1 released.
template <class Camera> void applyMouseButton(MouseCamera& mouse, Camera& camera, int button, int state, int x, int y)
{
    mouse.mouseX = x;
    mouse.mouseY = y;
    bool* held = nullptr;
    switch (button) {
    case 0:
        held = &mouse.leftButtonDown;
        break;
    case 1:
        held = &mouse.middleButtonDown;
        break;
    case 2:
        held = &mouse.rightButtonDown;
        break;
    case 3:
    case 4: {
        // Wheel events arrive as press and release pairs; both move the
        // camera, so one notch moves it twice.
        const double step = (camera.cameraZoom > 0 ? camera.cameraZoom / 10.0 + 1.0 : 1.0) * 0.15;
        camera.cameraZoom += button == 3 ? -step : step;
        return;
    }
    default:
        return;
    }
    if (state == 0)
        *held = true;
    else if (state == 1)
        *held = false;
}

template <class Camera> void applyMouseMotion(MouseCamera& mouse, Camera& camera, int x, int y)
{
    const double dx = x - mouse.mouseX;
    const double dy = y - mouse.mouseY;
    if (mouse.leftButtonDown) {
        camera.cameraAngleY += dx;
        camera.cameraAngleX -= dy;
        mouse.mouseX = x;
        mouse.mouseY = y;
    } else if (mouse.middleButtonDown) {
        const double f = camera.cameraZoom > 0 ? camera.cameraZoom / 5.0 + 1.0 : 1.0;
        camera.cameraPanX += dx * 0.005 * f;
        camera.cameraPanY -= dy * 0.005 * f;
        mouse.mouseX = x;
        mouse.mouseY = y;
    } else if (mouse.rightButtonDown) {
        const double f = camera.cameraZoom > 0 ? camera.cameraZoom / 10.0 + 1.0 : 1.0;
        camera.cameraZoom += dy * 0.05 * f;
        mouse.mouseY = y;
    }
}
