#pragma once
// The progress line of a long run.

#include <iosfwd>
#include <string>

// A progress line on progress: on a terminal (standard error) it rewrites
// itself, elsewhere each is a line of its own; endProgress clears it.
void showProgress(std::ostream& progress, const std::string& text);
void endProgress(std::ostream& progress);
