// "#ifdef" block extraction with arbitrary names and sources, with and without the remainder. The
// first byte picks the split between name and source and whether the remainder is asked for.
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const bool wantRemainder = (data[0] & 1) != 0;
    const size_t rest = size - 1;
    const size_t nameLength = rest > 0 ? (data[0] >> 1) % (rest + 1) : 0;
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    const std::string source(reinterpret_cast<const char*>(data + 1 + nameLength), rest - nameLength);
    std::string remainder;
    const std::string body = ExtractDefineBlocks(name.c_str(), source, wantRemainder ? &remainder : nullptr);
    // Bodies and remainder are disjoint pieces of the source.
    if (body.size() + remainder.size() > source.size())
    {
        __builtin_trap();
    }
    return 0;
}
