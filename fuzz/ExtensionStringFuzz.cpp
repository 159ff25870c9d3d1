// Whole-word extension search over arbitrary extension strings and names. The input's first byte
// picks where it splits into the two texts; each is copied into a buffer of exactly its own size
// plus the terminator, so a read past either text is caught.
#include "Runtime/GfxDevice/ExtensionString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const size_t split = size > 1 ? data[0] % size : 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    const size_t extensionsSize = split < restSize ? split : restSize;
    const size_t nameSize = restSize - extensionsSize;

    std::unique_ptr<char[]> extensions(new char[extensionsSize + 1]);
    std::memcpy(extensions.get(), rest, extensionsSize);
    extensions[extensionsSize] = '\0';
    std::unique_ptr<char[]> name(new char[nameSize + 1]);
    std::memcpy(name.get(), rest + extensionsSize, nameSize);
    name[nameSize] = '\0';

    const bool found = HasExtensionInString(extensions.get(), name.get());
    // A name found as a word is itself a word: not empty and without spaces.
    if (found && (name[0] == '\0' || std::strchr(name.get(), ' ') != nullptr))
    {
        __builtin_trap();
    }
    HasExtensionInString(nullptr, name.get());
    HasExtensionInString(extensions.get(), nullptr);
    return 0;
}
