/*
 * Runs a part's units in order. Each unit's treatment decides whether it is skipped. A unit that
 * is not skipped is announced, worked through steps.work and marked done, and when a child runs,
 * its results are written after each unit.
 */
#include "bench/UnitLoop.h"

UnitLoop::UnitLoop(const BenchChild* child)
    : child(child)
    , progress(child)
{
}

void UnitLoop::run(const std::vector<std::string>& names, const UnitSteps& steps)
{
    progress.count(names.size());
    // A child resumes at the position in child->from, and a run with no child starts at 0.
    for (std::size_t position = child != nullptr ? child->from : 0; position < names.size(); ++position) {
        const UnitTreatment treatment = steps.treatment ? steps.treatment(position) : UnitTreatment::Draw;
        if (treatment == UnitTreatment::Skip)
            continue;
        progress.begin(position, names[position]);
        if (treatment == UnitTreatment::Draw && steps.faultByUnitName)
            injectFault(child, names[position]);
        steps.work(position, treatment);
        if (steps.results && child != nullptr)
            writeResults(steps.results());
        progress.done(position);
    }
}

void UnitLoop::writeResults(const std::string& text)
{
    if (child != nullptr)
        writeChildResults(*child, text);
}
