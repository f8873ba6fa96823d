#pragma once
// The keyboard of the Super Quadrics Tests and Model Loader Tests scenes as
// plain functions of the settings: one shared key table, with the rows and
// texts that differ chosen by the scene kind. No OpenGL and no output here;
// the scene prints the message and leaves the main loop when asked.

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

// One key of a scene's table, for tools that go through every key.
struct SceneKeyRow {
    int key; // lower-case character, or GLUT special-key code
    bool special; // a GLUT special key (for applySpecialKey)
    std::string label; // the start of its message
};

// The keys the scene of this kind answers, ordinary keys first, each in
// table order; a key appears once. Keys that act only on some drivers or
// settings are listed all the same.
std::vector<SceneKeyRow> sceneKeyRows(SceneKind kind);

// Writes the message, if any, followed by an end of line that flushes.
void writeKeyMessage(std::ostream& out, const KeyOutcome& outcome);
