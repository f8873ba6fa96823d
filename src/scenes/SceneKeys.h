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

// Writes the message, if any, followed by an end of line that flushes.
void writeKeyMessage(std::ostream& out, const KeyOutcome& outcome);
