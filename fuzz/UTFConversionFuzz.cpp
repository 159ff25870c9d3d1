// The four text conversions over arbitrary bytes and 16-bit units, into targets of every size from
// 0 up: each target is allocated at exactly its size so a write past it is caught, positions must
// stay within their ranges, and the result codes must agree with where conversion stopped.
#include "Runtime/Core/Utilities/UTFConversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
void UTFFuzzCheck(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

// The target sizes tried for a conversion whose whole result needs at most `limit`: every size up
// to 64, 32 spread over the rest and the last four. Trying every size of a long input made each
// input quadratic (4,000 conversions of 4,000 units); short inputs still meet every size.
template <class Visit>
void ForEachRoom(size_t limit, Visit visit)
{
    constexpr size_t kEvery = 64;
    constexpr size_t kSpread = 32;
    const size_t stride = limit > kEvery ? std::max<size_t>(1, (limit - kEvery) / kSpread) : 1;
    for (size_t room = 0; room <= limit; room += room < kEvery ? 1 : stride)
    {
        visit(room);
    }
    for (size_t room = limit > kEvery + 3 ? limit - 3 : limit + 1; room <= limit; ++room)
    {
        visit(room);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
    {
        return 0;
    }
    const bool lenient = (data[0] & 1) != 0;
    const uint8_t* bytes = data + 1;
    const size_t byteCount = size - 1;
    const size_t unitCount = byteCount / 2;
    std::unique_ptr<char16_t[]> units(new char16_t[unitCount + 1]);
    std::memcpy(units.get(), bytes, unitCount * 2);

    ForEachRoom(byteCount + 1,
                [&](size_t room)
                {
                    std::unique_ptr<char16_t[]> target(new char16_t[room]);
                    const uint8_t* source = bytes;
                    char16_t* write = target.get();
                    const UTFConversionResult result =
                        ConvertUTF8ToUTF16(source, bytes + byteCount, write, target.get() + room, lenient);
                    UTFFuzzCheck(source >= bytes && source <= bytes + byteCount);
                    UTFFuzzCheck(write >= target.get() && write <= target.get() + room);
                    UTFFuzzCheck((result == kUTFConversionOK) == (source == bytes + byteCount));
                    UTFFuzzCheck(result >= kUTFConversionOK && result <= kUTFSourceIllegal);
                });
    ForEachRoom(unitCount * 4 + 1,
                [&](size_t room)
                {
                    std::unique_ptr<uint8_t[]> target(new uint8_t[room]);
                    const char16_t* source = units.get();
                    uint8_t* write = target.get();
                    const UTFConversionResult result =
                        ConvertUTF16ToUTF8(source, units.get() + unitCount, write, target.get() + room, lenient);
                    UTFFuzzCheck(source >= units.get() && source <= units.get() + unitCount);
                    UTFFuzzCheck(write >= target.get() && write <= target.get() + room);
                    UTFFuzzCheck((result == kUTFConversionOK) == (source == units.get() + unitCount));
                    // UTF-16 input never ends inside a sequence: a final high surrogate converts on its own.
                    UTFFuzzCheck(result != kUTFSourceExhausted);
                });

    std::unique_ptr<char16_t[]> wide(new char16_t[byteCount + 1]);
    int count = -1;
    const bool accepted =
        UTF8ToUTF16(reinterpret_cast<const char*>(bytes), static_cast<int>(byteCount), wide.get(), count);
    UTFFuzzCheck(count >= 0 && static_cast<size_t>(count) <= byteCount && (accepted || count == 0));

    std::unique_ptr<char[]> narrow(new char[unitCount * 4 + 1]);
    count = -1;
    // Lenient conversion of UTF-16 accepts every input.
    UTFFuzzCheck(UTF16ToUTF8(units.get(), static_cast<int>(unitCount), narrow.get(), count));
    UTFFuzzCheck(count >= 0 && static_cast<size_t>(count) <= unitCount * 4);
    return 0;
}
