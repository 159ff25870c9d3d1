// Preference values read back from arbitrary stored texts, as a store file written by another
// program or damaged on disk could hold them: each getter either reads a value of its own kind or
// gives the default, and at most one kind ever reads a text. The text goes into a buffer of exactly
// its own size, so a read past it is caught.
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/PlayerPrefs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<char[]> buffer(new char[size]);
    std::memcpy(buffer.get(), data, size);
    const std::string_view stored(buffer.get(), size);

    const PlayerPrefs::StoredKind kind = PlayerPrefs::KindOf(stored);
    int32_t integer = 0;
    float single = 0.0f;
    EngineString text;
    const bool asInteger = PlayerPrefs::DecodeInt(stored, integer);
    const bool asFloat = PlayerPrefs::DecodeFloat(stored, single);
    const bool asString = PlayerPrefs::DecodeString(stored, text);
    if (asInteger + asFloat + asString > 1 || asInteger != (kind == PlayerPrefs::StoredKind::Integer) ||
        asFloat != (kind == PlayerPrefs::StoredKind::Float) || asString != (kind == PlayerPrefs::StoredKind::String))
    {
        std::abort();
    }
    // What the setters write reads back as the same value.
    int32_t integerAgain = 0;
    if (asInteger &&
        (!PlayerPrefs::DecodeInt(PlayerPrefs::EncodeInt(integer), integerAgain) || integerAgain != integer))
    {
        std::abort();
    }
    if (asFloat)
    {
        float again = 0.0f;
        if (!PlayerPrefs::DecodeFloat(PlayerPrefs::EncodeFloat(single), again) ||
            (again != single && !(again != again && single != single)))
        {
            std::abort();
        }
    }

    // Through the store: a text the file parse accepted (no zero byte inside) and the getters.
    const std::string_view cut = stored.substr(0, stored.find('\0'));
    GetUserDefaults().SetString("key", EngineString(cut.data(), cut.size()).c_str());
    const int32_t readInteger = PlayerPrefs::GetInt("key", 12345);
    const float readFloat = PlayerPrefs::GetFloat("key", 0.5f);
    const EngineString readText = PlayerPrefs::GetString("key", "default");
    const PlayerPrefs::StoredKind cutKind = PlayerPrefs::KindOf(cut);
    if ((cutKind != PlayerPrefs::StoredKind::Integer && readInteger != 12345) ||
        (cutKind != PlayerPrefs::StoredKind::Float && readFloat != 0.5f) ||
        (cutKind != PlayerPrefs::StoredKind::String && readText != "default"))
    {
        std::abort();
    }
    return 0;
}
