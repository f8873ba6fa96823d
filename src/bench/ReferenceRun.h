#pragma once
// The reference driver's run for --reference: this program again under the
// other driver, writing each validation frame with an index, and the index
// read back. Both sides of its files are here.

#include "bench/BenchRunner.h"
#include "measure/BenchOptions.h"

#include <optional>
#include <string>

class SceneHost;

// The reference run itself (--frames-out DIRECTORY): the chosen
// combinations in a window of the same size, each frame written to the
// directory with an index.
int writeReferenceFrames(SceneHost& host, const BenchOptions& options, int width, int height);

// The name of a combination's frame in a reference run's directory.
std::string referenceFrameFileName(const BenchCombination& combination);

// Runs this program again under the reference driver, writing its frames
// into a new directory, and reads its index. Nothing when the child did not
// write them; why goes to runText.
std::optional<ReferenceFrames> drawReferenceFrames(const BenchOptions& options, int width, int height,
                                                   std::string& directory, std::string& runText, double& seconds);
