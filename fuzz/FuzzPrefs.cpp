// The stored preferences file, as the store reads it at start-up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/PrefsStore.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::fuzz::quietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const sky::PrefsStore store(sky::fuzz::scratchFile(data, size, ".json"));
    // Reads of every type under a few keys, present or not, of the right type or not.
    for (const char* key : {"level", "volume", "name", "", "x"}) {
        (void)store.getInt(key, 1);
        (void)store.getFloat(key, 0.5f);
        (void)store.getString(key, "none");
        (void)store.hasKey(key);
    }
    return 0;
}
