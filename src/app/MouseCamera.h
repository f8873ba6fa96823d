#pragma once
// The mouse camera every scene shares: buttons and wheel, and dragging.
// Written over any record with the camera fields of TestInterface, so the
// arithmetic tests without a window.

// freeglut numbering: buttons 0 left, 1 middle, 2 right, 3 and 4 the wheel;
// state 0 pressed, 1 released.
template <class Camera> void applyMouseButton(Camera& camera, int button, int state, int x, int y)
{
    camera.mouseX = x;
    camera.mouseY = y;
    bool* held = nullptr;
    switch (button) {
    case 0:
        held = &camera.leftButtonDown;
        break;
    case 1:
        held = &camera.middleButtonDown;
        break;
    case 2:
        held = &camera.rightButtonDown;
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

template <class Camera> void applyMouseMotion(Camera& camera, int x, int y)
{
    const double dx = x - camera.mouseX;
    const double dy = y - camera.mouseY;
    if (camera.leftButtonDown) {
        camera.cameraAngleY += dx;
        camera.cameraAngleX -= dy;
        camera.mouseX = x;
        camera.mouseY = y;
    } else if (camera.middleButtonDown) {
        const double f = camera.cameraZoom > 0 ? camera.cameraZoom / 5.0 + 1.0 : 1.0;
        camera.cameraPanX += dx * 0.005 * f;
        camera.cameraPanY -= dy * 0.005 * f;
        camera.mouseX = x;
        camera.mouseY = y;
    } else if (camera.rightButtonDown) {
        const double f = camera.cameraZoom > 0 ? camera.cameraZoom / 10.0 + 1.0 : 1.0;
        camera.cameraZoom += dy * 0.05 * f;
        camera.mouseY = y;
    }
}
