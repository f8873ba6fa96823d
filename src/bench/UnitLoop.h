#pragma once
// The one loop of the sweep, the validation and the key validation: the
// units of a part (a test's combinations, its key sequences) in order, each
// announced, worked and recorded as a child tells its parent (begin, the
// test seam's fault, the work, the results so far, done). In a run that is
// not a child the same loop runs with nothing written.

#include "bench/ChildProtocol.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class UnitTreatment {
    Skip, // left out without a word (drawn by an earlier child, crashed before)
    Record, // announced and recorded, not drawn (its settings timed out)
    Draw,
};

struct UnitSteps {
    // How each unit is treated; every unit is drawn without it.
    std::function<UnitTreatment(std::size_t position)> treatment;
    std::function<void(std::size_t position, UnitTreatment treatment)> work;
    // The child's results so far, written after each unit.
    std::function<std::string()> results;
    // False when the work injects the test seam's faults itself, by the
    // names of runs inside the unit.
    bool faultByUnitName = true;
};

class UnitLoop {
public:
    explicit UnitLoop(const BenchChild* child);

    // A child starts at the position its parent gave it.
    void run(const std::vector<std::string>& names, const UnitSteps& steps);
    // Between frames inside a unit: the parent sees the child is alive.
    void heartbeat() { progress.heartbeat(); }
    // The child's results, outside a unit.
    void writeResults(const std::string& text);

    const BenchChild* const child;

private:
    ChildProgress progress;
};
