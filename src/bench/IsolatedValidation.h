#pragma once
// The validation with the driver kept at arm's length, like the sweep:
// each test's combinations, then each test's key sequences, are drawn by
// child processes (this program again). A combination or key sequence whose
// child crashes, hangs or exits is recorded as such ("crashed: SIGSEGV",
// "timed out") and a new child goes on with the next. The children keep
// every method's frame of a settings on disk, and the parent judges the
// settings' methods together after the test's last child.

#include "bench/BenchRunner.h"
#include "measure/BenchOptions.h"

#include <iosfwd>

// The combinations of options.tests; findings go to findings as the
// children write them, one progress line per combination to progress.
ValidationSummary runIsolatedValidation(const BenchOptions& options, int width, int height,
                                        const ValidationContext& context, std::ostream& findings,
                                        std::ostream& progress);

// The key sequences of options.tests, with options.seed (which must be set:
// every child walks the same keys).
KeyValidationSummary runIsolatedKeyValidation(const BenchOptions& options, int width, int height,
                                              const ValidationContext& context, std::ostream& findings,
                                              std::ostream& progress);

// The child's side: draws its part of the validation as its parent's files
// say. Returns the process's exit status.
int runValidationChild(SceneHost& host, const BenchOptions& options, int width, int height, const BenchChild& child);
