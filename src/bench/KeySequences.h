#pragma once
// The keys --validate presses under every method after its still frames:
// each scene's key table from the defaults, again with LOD on, and a seeded
// random walk. Worked out up front on a copy of the scene's settings with
// the scenes' own key functions, so that every method gets the same keys
// and no sequence enters a state the validation cannot judge. Plain data,
// no OpenGL.

#include "app/ViewSettings.h"
#include "bench/BenchCombinations.h"
#include "bench/KnownDriverFaults.h"
#include "measure/BenchOptions.h"
#include "scenes/SceneSettings.h"

#include <cstdint>
#include <string>
#include <vector>

struct KeySequence {
    // "from the defaults", "with LOD on", "walk".
    std::string name;
    // Pressed before the first frame and not compared: a small tessellation
    // level, and adaptive tessellation off with LOD on.
    std::vector<BenchKey> setup;
    // One compared frame after each.
    std::vector<BenchKey> steps;
};

struct KeyPlan {
    std::vector<KeySequence> sequences;
    // Keys left out of the table's sequences or drawn again in the walk:
    // they would lead to a state that a fault of this driver spoils,
    int leftOutForDriverFaults = 0;
    // the scene refuses them in that state, so nothing would change,
    int leftOutRefused = 0;
    // they explode the superquadrics, at random,
    int leftOutForExplosion = 0;
    // they turn LOD on in a run without --lod,
    int leftOutWithoutLod = 0;
    // or they lead to settings the combinations found too slow.
    int leftOutTooSlow = 0;

    int steps() const;
};

// A scene of test 2 or 3 as the validation prepared it.
struct KeyPlanScene {
    SceneKind kind = SceneKind::SuperQuadrics;
    SceneCapabilities capabilities;
    ViewSettings view;
    SceneSettings settings;
    // The faults this driver has: the sequences stay out of what they spoil.
    std::vector<const KnownDriverFault*> driverFaults;
    // Combinations too slow for this driver (a frame past the hang limit):
    // the sequences stay out of their settings under every method, for a
    // sequence stopped there would lose its later steps too.
    std::vector<BenchCombination> tooSlow;
};

// Test 2 or 3: every key of the scene's table but the method keys (F1-F5),
// the overlay (u) and Escape, in table order from the scene's start; again
// after F10 where the driver tessellates and options.lod is set; then a
// walk of options.walkLength keys drawn from the same keys with seed. With
// options.lod the tessellation level is 3 (--tessellation-level is the
// combinations'); without it the keys that turn LOD on are left out.
KeyPlan planSceneKeys(const KeyPlanScene& scene, const BenchOptions& options, std::uint32_t seed);

// Test 1: its keys but a, u, w and Escape, in order, then the walk.
KeyPlan planCubeKeys(const BenchOptions& options, std::uint32_t seed);

// As a report names the key: "c", "space", "[", "F10".
std::string keyName(const BenchKey& key);
