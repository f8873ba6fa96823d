#include "gpu/ExtensionLoader.h"

#include "gpu/DriverLifetime.h"

#include <GL/glew.h>
#if defined(__unix__)
#include <GL/glxew.h>
#endif

#include <iostream>

bool startExtensionLoader()
{
    keepDriverMappedForLeakReports();
    GLenum status = glewInit();
#if defined(__unix__)
    if (status == GLEW_OK)
        status = glxewInit();
#endif
    if (status != GLEW_OK) {
        std::cerr << "Error: " << glewGetErrorString(status) << std::endl;
        return false;
    }
    return true;
}
