#pragma once
// velmora's usage text as its user reads it, written out once for the test
// of the text itself and for the run of the real program that prints it.

#include <string>

namespace expected_usage {

// The usage text after its first line, which names the program.
inline const std::string velmoraBody = "[-h][-f][-test #][-texture #][-model #][-useModelLoaderDescriptor]\n"
                                       "------------------------------------------------------------------\n"
                                       "   -h                             this text\n"
                                       "   -f                             full screen mode\n"
                                       "   -disableMultiSample            disable MultiSample (FSAA) mode (for Intel)\n"
                                       "   -test #                        start with test  #\n"
                                       "   -texture #                     use texture file #\n"
                                       "   -model #                       use model file   #\n"
                                       "   -useModelLoaderDescriptor      use model loader descriptor file\n";

// The whole text for a program started as `program`.
inline std::string velmora(const std::string& program)
{
    return "\nUsage: " + program + "\n" + velmoraBody;
}

} // namespace expected_usage
