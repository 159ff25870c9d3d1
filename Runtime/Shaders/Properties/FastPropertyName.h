#pragma once

#include <atomic>
#include <cstdint>

// A shader property name as a 32-bit id. Ordinary names get 0, 1, 2, ... in the order they are
// first seen; built-in parameter names carry their table in the top two bits (01 vector, 10
// matrix, 11 texture) and their index in the low 30. -1 is "not initialised".
struct FastPropertyName
{
    static constexpr int32_t kNotInitialized = -1;
    static constexpr uint32_t kTagMask = 0xC0000000u;
    static constexpr uint32_t kVectorTag = 0x40000000u;
    static constexpr uint32_t kMatrixTag = 0x80000000u;
    static constexpr uint32_t kTextureTag = 0xC0000000u;
    static constexpr uint32_t kIndexMask = 0x3FFFFFFFu;

    int32_t index = kNotInitialized;

    FastPropertyName() = default;

    explicit FastPropertyName(const char* name) { Init(name); }

    // An id handed out earlier.
    static FastPropertyName FromIndex(int32_t id)
    {
        FastPropertyName name;
        name.index = id;
        return name;
    }

    // Interns the name (safe from any thread) and keeps its id.
    int32_t Init(const char* name);

    const char* GetName() const { return GetName(index); }

    bool IsBuiltin() const { return index != kNotInitialized && (uint32_t(index) & kTagMask) != 0; }

    uint32_t GetBuiltinTag() const { return uint32_t(index) & kTagMask; }

    int32_t GetBuiltinIndex() const { return int32_t(uint32_t(index) & kIndexMask); }

    bool operator==(const FastPropertyName& other) const { return index == other.index; }

    bool operator<(const FastPropertyName& other) const { return index < other.index; }

    // "<noninit>" for -1 and for an ordinary id never handed out.
    static const char* GetName(int32_t id);
    // CRC-32 of the text's bytes with the top four bits cleared.
    static uint32_t HashName(const char* name);
    // The id of the last interned name, in byte order, whose hash is `hash`; -1 when none is.
    static int32_t InitFromHash(uint32_t hash);
    // Frees the interned names and the built-in tables; interning starts again afterwards.
    static void Cleanup();
    // Changes at every Cleanup: ids kept across a change may name other names now.
    static uint32_t TableGeneration();
};

// A name kept in a static: interned on first use, and again after every Cleanup, since an id kept
// across a cleanup may name another property once names are handed out anew. Safe from any thread.
class CachedPropertyName
{
public:
    explicit constexpr CachedPropertyName(const char* text)
        : m_Text(text)
    {
    }

    CachedPropertyName(const CachedPropertyName&) = delete;
    CachedPropertyName& operator=(const CachedPropertyName&) = delete;

    FastPropertyName Get() const;

private:
    const char* m_Text;
    // The table generation (with the top bit set) in the high half, the id in the low half; 0 before
    // the first use.
    mutable std::atomic<uint64_t> m_Interned{0};
};
