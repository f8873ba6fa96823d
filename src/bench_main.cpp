// velmora-bench: frame-time sweeps, image validation and run comparison
// over the scenes of velmora.

#include "bench/BenchProgram.h"

int main(int argc, char** argv)
{
    return runVelmoraBench(argc, argv);
}
