#pragma once
// The display toggles and camera that every scene shares. TestInterface
// inherits them, so scenes use them by their plain names, while the key and
// overlay logic can take them as one plain record without a context.

struct ViewSettings {
    int useVSynch = 1;
    int autoRotate = 0;
    bool whiteBackground = true;
    int wireframe = 0;
    bool useMotionBlurForScene = false;
    float motionBlurSize = 0.6f;
    bool resetMotionBlur = false;
    int showUIInformation = 1;
    bool overlayDirty = true;
    double cameraAngleX = 0.0;
    double cameraAngleY = 0.0;
    double cameraPanX = 0.0;
    double cameraPanY = 0.0;
    double cameraZoom = 0.0;
    float timer = 0.0f;
};
