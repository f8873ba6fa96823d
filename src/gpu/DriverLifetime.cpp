/*
 * In AddressSanitizer builds on Linux, walks the loaded modules and reopens the driver's ones with
 * RTLD_NODELETE; elsewhere the function is empty.
 */
#include "gpu/DriverLifetime.h"

#include "platform/SanitizerBuild.h"

#if defined(VELMORA_ADDRESS_SANITIZER) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <cstring>

void keepDriverMappedForLeakReports()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name != nullptr
                && (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libGLX_mesa") != nullptr
                    || std::strstr(name, "libEGL_mesa") != nullptr || std::strstr(name, "libglapi") != nullptr))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void keepDriverMappedForLeakReports() { }
#endif
