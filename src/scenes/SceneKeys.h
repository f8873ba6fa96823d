#pragma once
// The keyboard of the scenes as plain functions of the settings: the cube's
// key table, and one shared by Super Quadrics Tests and Model Loader Tests
// with the rows and texts that differ chosen by the scene kind. No OpenGL
// and no output here; the scene prints the message and leaves the main loop
// when asked.

#include "app/ViewSettings.h"
#include "scenes/SceneSettings.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct KeyOutcome {
    // The line to print, without its final end of line (writeKeyMessage adds
    // it). Lines followed by an empty line carry the first "\n" themselves.
    // Empty when the key was refused or does nothing.
    std::optional<std::string> message;
    // Escape: the scene calls glutLeaveMainLoop.
    bool leaveMainLoop = false;
};

// An ordinary key as the keyboard slot receives it; letters in either case.
// Changes the settings, requests a rebuild where the drawn geometry depends
// on the change, and always sets view.overlayDirty.
KeyOutcome applyKey(SceneKind kind, const SceneCapabilities& capabilities, ViewSettings& view, SceneSettings& settings,
                    unsigned char key);

// A GLUT special-key code (GLUT_KEY_F1 .. GLUT_KEY_F12 act, others do
// nothing); otherwise as applyKey.
KeyOutcome applySpecialKey(SceneKind kind, const SceneCapabilities& capabilities, ViewSettings& view,
                           SceneSettings& settings, int glutSpecialKey);

// The cube's keys; its draw path (VBOTestPath) in place of a method.
KeyOutcome applyCubeKey(ViewSettings& view, int& drawPath, unsigned char key);
KeyOutcome applyCubeSpecialKey(ViewSettings& view, int& drawPath, int glutSpecialKey);

// One key of a scene's table, for tools that go through every key or look
// one up by what it does.
struct SceneKeyRow {
    int key; // lower-case character, or GLUT special-key code
    bool special; // a GLUT special key (for applySpecialKey)
    std::string label; // the start of its message
    // What the row does, by name: "method USE_VBOS", "lighting model PHONG",
    // "geometry shader PASS_THRU with LOD", "fog", "exit". The same name in
    // every scene that has such a row.
    std::string command;
};

// The keys the scene of this kind answers, ordinary keys first, each in
// table order; a key appears once. Keys that act only on some drivers or
// settings are listed all the same.
std::vector<SceneKeyRow> sceneKeyRows(SceneKind kind);

// The cube's keys, in the same form.
std::vector<SceneKeyRow> cubeKeyRows();

// The row with this command, or nullptr.
const SceneKeyRow* findKeyRow(const std::vector<SceneKeyRow>& rows, const std::string& command);

// The key as the overlay names it: "a", "[", "space", "F6".
std::string overlayKeyName(const SceneKeyRow& row);

// The key as xdotool names it: "a", "space", "bracketleft", "Escape", "F4".
std::string toolKeyName(const SceneKeyRow& row);

// Writes the message, if any, followed by an end of line that flushes.
void writeKeyMessage(std::ostream& out, const KeyOutcome& outcome);
