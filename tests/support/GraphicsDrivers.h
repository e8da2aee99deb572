#pragma once
// Mesa's drivers come and go with the last GL window, and the memory they keep for the
// whole process then points into code that is no longer mapped: the leak checker can
// neither name its owner nor apply the suppressions for driver memory, and reports it as
// ours. Every test that opens a GL window calls keepGraphicsDriversLoaded() once a window
// is open, so the driver's allocations stay traceable.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace sky::test {

inline void keepGraphicsDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* n = info->dlpi_name;
            if (n && (std::strstr(n, "_dri.so") || std::strstr(n, "libgallium")))
                dlopen(n, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace sky::test
