/*
 * Stores typed preferences as marked texts in the user defaults, which hold only strings here. A
 * setter encodes its value as mark, kind letter and text, and a getter decodes it only when the
 * kind matches, else it returns the caller's default. Keys pass through StoredKey on the way in
 * and out, so both sides agree on the stored name. OpenStore chooses the file that the defaults
 * use, and Sync saves them.
 */
#include "Runtime/Platform/PlayerPrefs.h"

#include "Runtime/Core/Files/ApplicationFolders.h"
#include "Runtime/Core/Utilities/Settings.h"

#include <charconv>

namespace PlayerPrefs
{
namespace
{
// A stored value starts with this byte and its kind letter. Texts without it are strings that the
// settings helpers wrote; the control byte keeps ordinary texts from looking like a mark.
constexpr char kKindMark = '\x1f';
// These letters are part of the stored format; changing one makes existing values of that kind
// unreadable.
constexpr char kIntegerLetter = 'i';
constexpr char kFloatLetter = 'f';
constexpr char kStringLetter = 's';

// For example, the integer -5 becomes the mark, then i, then -5: four characters.
EngineString Marked(char letter, std::string_view text)
{
    EngineString stored;
    stored.reserve(text.size() + 2);
    stored += kKindMark;
    stored += letter;
    stored.append(text.data(), text.size());
    return stored;
}

const EngineString* Find(std::string_view key)
{
    return GetUserDefaults().Find(StoredKey(key).c_str());
}

void Store(std::string_view key, const EngineString& stored)
{
    GetUserDefaults().SetString(StoredKey(key).c_str(), stored.c_str());
}

// The number text after the mark, whole or not at all.
template <class T>
bool ParseNumber(std::string_view text, T& value)
{
    if (text.empty())
    {
        return false;
    }
    // Parsed into a local first, so a failure leaves the caller's value untouched.
    T parsed{};
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The number must use up the whole text: 12x fails on the end pointer, and 3000000000 read as
    // int32_t fails on the error code.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
    {
        return false;
    }
    value = parsed;
    return true;
}
} // namespace

void OpenStore(const char* folder)
{
    if (folder == nullptr || folder[0] == '\0')
    {
        SetUserDefaultsPath("");
        return;
    }
    EngineString path(folder);
    // The empty folder has already returned, so back() has a character to read.
    if (path.back() != '/')
    {
        path += '/';
    }
    path += kStoreFileName;
    SetUserDefaultsPath(path.c_str());
}

void OpenStoreInPersistentDataFolder()
{
    OpenStore(GetPersistentDataPath().c_str());
}

void SaveForPlayer()
{
    Sync();
}

EngineString StoredKey(std::string_view key)
{
    // The store's keys end at a zero byte, as the platform's do.
    key = key.substr(0, key.find('\0'));
    EngineString stored(key.data(), key.size());
    for (char& c : stored)
    {
        if (c == '@')
        {
            // Different keys can therefore meet: a@b and a_b name the same entry.
            c = '_';
        }
    }
    return stored;
}

EngineString EncodeInt(int32_t value)
{
    // The longest int32_t, -2147483648, takes 11 characters, so the conversion cannot run out of
    // room.
    char digits[16];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), value);
    return Marked(kIntegerLetter, std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

EngineString EncodeFloat(float value)
{
    // The shortest text that reads back as the same float, independent of the C locale.
    char digits[48];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), value);
    return Marked(kFloatLetter, std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

EngineString EncodeString(std::string_view value)
{
    // A string value ends at its first zero byte.
    return Marked(kStringLetter, value.substr(0, value.find('\0')));
}

// Classifies by content, not by the letter alone: a number must also parse completely, or the
// value is malformed.
StoredKind KindOf(std::string_view stored)
{
    if (stored.empty() || stored[0] != kKindMark)
    {
        return StoredKind::String;
    }
    // The mark alone has no letter; stopping here also keeps the reads below within the text.
    if (stored.size() < 2)
    {
        return StoredKind::Malformed;
    }
    const std::string_view text = stored.substr(2);
    switch (stored[1])
    {
        case kIntegerLetter:
        {
            int32_t value = 0;
            return ParseNumber(text, value) ? StoredKind::Integer : StoredKind::Malformed;
        }
        case kFloatLetter:
        {
            float value = 0.0f;
            return ParseNumber(text, value) ? StoredKind::Float : StoredKind::Malformed;
        }
        case kStringLetter:
            return StoredKind::String;
        default:
            return StoredKind::Malformed;
    }
}

// The kind check guarantees the two leading characters that substr skips. There is no conversion:
// a stored float does not decode as an integer.
bool DecodeInt(std::string_view stored, int32_t& value)
{
    return KindOf(stored) == StoredKind::Integer && ParseNumber(stored.substr(2), value);
}

bool DecodeFloat(std::string_view stored, float& value)
{
    return KindOf(stored) == StoredKind::Float && ParseNumber(stored.substr(2), value);
}

bool DecodeString(std::string_view stored, EngineString& value)
{
    if (KindOf(stored) != StoredKind::String)
    {
        return false;
    }
    // An unmarked text is taken whole; a marked one loses its mark and letter.
    const std::string_view text = !stored.empty() && stored[0] == kKindMark ? stored.substr(2) : stored;
    value.assign(text.data(), text.size());
    return true;
}

bool SetInt(std::string_view key, int32_t value)
{
    Store(key, EncodeInt(value));
    return true;
}

bool SetFloat(std::string_view key, float value)
{
    Store(key, EncodeFloat(value));
    return true;
}

bool SetString(std::string_view key, std::string_view value)
{
    Store(key, EncodeString(value));
    return true;
}

int32_t GetInt(std::string_view key, int32_t defaultValue)
{
    const EngineString* stored = Find(key);
    int32_t value = defaultValue;
    // A missing key, another kind and a malformed number all give the default.
    return stored != nullptr && DecodeInt(*stored, value) ? value : defaultValue;
}

float GetFloat(std::string_view key, float defaultValue)
{
    const EngineString* stored = Find(key);
    float value = defaultValue;
    return stored != nullptr && DecodeFloat(*stored, value) ? value : defaultValue;
}

EngineString GetString(std::string_view key, std::string_view defaultValue)
{
    const EngineString* stored = Find(key);
    EngineString value;
    // A stored empty string is returned as such; it does not fall back to the default.
    if (stored != nullptr && DecodeString(*stored, value))
    {
        return value;
    }
    return EngineString(defaultValue.data(), defaultValue.size());
}

bool HasKey(std::string_view key)
{
    // Tests presence only, so it can be true for a key whose typed getter still returns the
    // default.
    return Find(key) != nullptr;
}

void DeleteAll()
{
    // Empties the whole user defaults, including settings that other code keeps there, such as the
    // reachability override.
    GetUserDefaults().Clear();
}

bool Sync()
{
    return GetUserDefaults().Save();
}
} // namespace PlayerPrefs
