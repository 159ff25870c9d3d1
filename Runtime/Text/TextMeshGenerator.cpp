/*
 * Lays out texts into meshes and keeps the results in a process-wide cache. GetTextMeshGenerator
 * normalizes the request, hashes it, and returns a matching generator or builds a new one, whose
 * Generate runs a TextLayoutPass and copies quads, indices and cursor positions out of it. The
 * cached block rectangle and cursors then answer anchor offsets and caret queries without another
 * layout. The cache owns its generators: a returned pointer and its mesh stay valid only until
 * AgeTextMeshGenerators drops the entry or FlushTextMeshGenerators empties the cache.
 */
#include "Runtime/Text/TextMeshGenerator.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextLayoutPass.h"
#include "Runtime/Time/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace TextRenderingPrivate
{
namespace
{
// Generator settings come from stored records and scripts; a tab size outside int's range (or not a
// number) saturates instead of converting with undefined behaviour.
int32_t TabSizeAsInt(float tabSize)
{
    // Only a NaN differs from itself.
    if (!(tabSize == tabSize))
    {
        return 0;
    }
    // This is the largest float below 2^31; the next one is 2^31 itself, which an int32_t cannot
    // hold. Values in between the two limits are cut toward zero, so 4.9 gives 4.
    if (tabSize >= 2147483520.0f)
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (tabSize <= -2147483648.0f)
    {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(tabSize);
}

// A request with this anchor accepts a cached generator of any anchor and alignment; a generator
// built for it stores anchor 0 instead.
constexpr int32_t kAnyAnchor = 9;
// Asks for the alignment to be taken from the anchor's column.
constexpr int32_t kAlignmentFromAnchor = 3;
// In frames since the last use; a generator goes once its age exceeds this.
constexpr int32_t kMaxAge = 5;
constexpr uint16_t kMeshHideFlags = 61;

// The generators in creation order, with each one's key beside it, and per key the generators that
// hold it, also in creation order: a search hashes once and compares settings and text only where
// a key matches, however many texts are cached (a screen that wraps long texts caches thousands).
struct GeneratorCacheLists
{
    // Entry i of generators and entry i of keys belong together, so both lists must be changed in
    // step.
    FontVector<TextMeshGenerator*> generators;
    FontVector<uint64_t> keys;
    std::unordered_map<uint64_t, FontVector<TextMeshGenerator*>, std::hash<uint64_t>, std::equal_to<uint64_t>,
                       stl_allocator<std::pair<const uint64_t, FontVector<TextMeshGenerator*>>, kMemFont>>
        byKey;

    void Add(TextMeshGenerator* generator, uint64_t key)
    {
        generators.push_back(generator);
        keys.push_back(key);
        byKey[key].push_back(generator);
    }

    // Takes the generator out of the key map only; the caller has to fix the two parallel lists.
    // Dropping an emptied entry keeps the map from growing with every text ever shown.
    void Forget(TextMeshGenerator* generator, uint64_t key)
    {
        const auto found = byKey.find(key);
        if (found == byKey.end())
        {
            return;
        }
        std::erase(found->second, generator);
        if (found->second.empty())
        {
            byKey.erase(found);
        }
    }
};

GeneratorCacheLists& Cache()
{
    // Allocated once and never deleted, so no destructor runs over the cache at program exit.
    static GeneratorCacheLists* const cache = new GeneratorCacheLists();
    return *cache;
}

// Mixes the value in byte by byte in the FNV-1a manner, so T must have no padding, whose bytes
// would be indeterminate. Floats count by bit pattern: 0.0f and -0.0f compare equal in Matches yet
// hash differently, which costs a second generator but never a wrong match.
template <class T>
void HashInto(uint64_t& hash, const T& value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
}

// Everything a match compares except the anchor and the alignment, which anchor 9 leaves out.
uint64_t CacheKey(const char16_t* text, int32_t length, const TextMeshGenerator::Settings& s)
{
    uint64_t hash = 14695981039346656037ull;
    HashInto(hash, s.font);
    HashInto(hash, s.wrapWidth);
    HashInto(hash, s.tabSize);
    HashInto(hash, s.lineSpacing);
    HashInto(hash, s.fontSize);
    HashInto(hash, s.fontStyle);
    HashInto(hash, s.richText);
    HashInto(hash, s.pixelCorrect);
    HashInto(hash, s.color.GetWord());
    HashInto(hash, length);
    for (int32_t i = 0; i < length; ++i)
    {
        HashInto(hash, text[i]);
    }
    return hash;
}

// Remembers the font by ID rather than pointer, so a destroyed font is noticed at the next lookup.
// 0 means none is known yet.
InstanceID g_DefaultFont = 0;
bool g_ReportedMissingDefaultFont = false;

int32_t FrameCount()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Generators are built by placement new in labelled memory, so the destructor is called by hand
// and the block is freed under the same label.
void DestroyGenerator(TextMeshGenerator* generator)
{
    generator->~TextMeshGenerator();
    MemFreeLabelled(generator, kMemFont);
}
} // namespace

// The text is copied, so the caller's buffer may go away after the call.
TextMeshGenerator::TextMeshGenerator(const char16_t* text, int32_t length, const Settings& settings)
    : m_Settings(settings)
    , m_Text(text, text + std::max(length, 0))
{
}

TextMeshGenerator::~TextMeshGenerator()
{
    if (m_Mesh != nullptr)
    {
        DeleteObjectNow(m_Mesh);
    }
}

// Settles what the key cannot: hash collisions, and the anchor and alignment, which are not
// hashed. Lengths are compared before memcmp so that it stays within both texts, and a zero length
// skips it because either pointer may then be null.
bool TextMeshGenerator::Matches(const char16_t* text, int32_t length, const Settings& s) const
{
    const Settings& m = m_Settings;
    if (m.font != s.font || (s.anchor != kAnyAnchor && (m.anchor != s.anchor || m.alignment != s.alignment)))
    {
        return false;
    }
    if (m.wrapWidth != s.wrapWidth || m.tabSize != s.tabSize || m.lineSpacing != s.lineSpacing)
    {
        return false;
    }
    if (int32_t(m_Text.size()) != length ||
        (length != 0 && std::memcmp(m_Text.data(), text, size_t(length) * sizeof(char16_t)) != 0))
    {
        return false;
    }
    return m.fontSize == s.fontSize && m.fontStyle == s.fontStyle && m.richText == s.richText &&
           m.pixelCorrect == s.pixelCorrect && m.color.GetWord() == s.color.GetWord();
}

// Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
float TextMeshGenerator::Round(float value) const
{
    return m_Settings.pixelCorrect ? std::floor(value + 0.5f) : value;
}

// If the font ID no longer resolves to a font, m_Mesh stays null on a new generator, so users of
// GetMesh have to check for that.
void TextMeshGenerator::Generate()
{
    auto* font = dynamic_cast<Font*>(DereferenceInstanceID(m_Settings.font));
    if (font == nullptr)
    {
        return;
    }
    dynamic_array<UIVertex> vertices(kMemFont);
    TextLayoutPass::Limits limits;
    limits.wrapWidth = m_Settings.wrapWidth;
    // No height limit applies: the block grows as tall as its lines need.
    limits.heightLimit = std::numeric_limits<float>::max();
    TextLayoutPass::Flags flags;
    flags.pixelCorrect = m_Settings.pixelCorrect;
    flags.generateOutOfBounds = false;
    TextLayoutPass pass(m_Text.data(), int32_t(m_Text.size()), *font, m_Settings.color.GetWord(), m_Settings.fontSize,
                        limits, m_Settings.richText, m_Settings.fontStyle, m_Settings.lineSpacing, 1.0f,
                        m_Settings.alignment, TabSizeAsInt(m_Settings.tabSize), flags, vertices);
    // Prepare comes first, then the length it leaves sizes the index storage, which must be in
    // place before Run writes to it. Each character has a quad of two triangles, so 3 characters
    // need 18 indices, or 36 bytes. firstList has to outlive the SetIndices calls below, since an
    // index list may lie in it.
    pass.Prepare();
    const size_t indexCount = size_t(pass.GetLength()) * 6;
    TempArrayHolder firstList(indexCount * sizeof(uint16_t));
    if (indexCount != 0)
    {
        pass.SetFirstIndexListStorage(static_cast<uint16_t*>(firstList.Get()), indexCount);
    }
    pass.Run();
    m_Rect = pass.GetBlockRect();

    if (m_Mesh != nullptr)
    {
        m_Mesh->Clear(true);
    }
    else
    {
        m_Mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        m_Mesh->Reset();
        m_Mesh->AfterLoad(kAfterLoadCreatedFromCode);
        m_Mesh->SetHideFlags(HideFlags(kMeshHideFlags));
        m_Mesh->MarkDynamic();
    }
    const uint32_t vertexCount = uint32_t(pass.GetVertexCount());
    const uint32_t channels =
        ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0);
    m_Mesh->SetVertexCountAndChannels(vertexCount, channels);
    // The mesh's stride need not equal sizeof(UIVertex), so each attribute is copied on its own.
    // With no vertices no channel pointer is requested.
    if (vertexCount != 0)
    {
        MeshChannelPointer positions = m_Mesh->GetChannelPointer(kShaderChannelVertex, kChannelFormatFloat, 3);
        MeshChannelPointer colors = m_Mesh->GetChannelPointer(kShaderChannelColor, kChannelFormatColor, 4);
        MeshChannelPointer uvs = m_Mesh->GetChannelPointer(kShaderChannelTexCoord0, kChannelFormatFloat, 2);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const UIVertex& vertex = vertices[v];
            std::memcpy(positions.pointer + size_t(v) * positions.stride, &vertex.position, sizeof(Vector3f));
            std::memcpy(colors.pointer + size_t(v) * colors.stride, &vertex.color, sizeof(ColorRGBA32));
            std::memcpy(uvs.pointer + size_t(v) * uvs.stride, &vertex.uv0, sizeof(Vector2f));
        }
    }
    m_Mesh->ApplyDeviceColorOrder(true);
    // One submesh per material, set before any indices are stored. An empty list is skipped but
    // keeps its submesh, so submesh numbers still equal material numbers.
    m_Mesh->SetSubMeshCount(uint32_t(pass.GetMaterialCount()), false);
    for (int32_t material = 0; material < pass.GetMaterialCount(); ++material)
    {
        const dynamic_array<uint16_t>& list = pass.GetIndexList(material);
        if (!list.empty())
        {
            m_Mesh->SetIndices(list.data(), uint32_t(list.size()), uint32_t(material), kPrimitiveTriangles,
                               kSetIndices16Bit | kSetIndicesKeepBounds);
        }
    }
    // The bounds come from the block rectangle, not the vertices, which is why SetIndices was told
    // to keep bounds. The origin is always included: a rectangle of (2, 0, 10, 4) gives a box from
    // (0, 0) to (12, 4).
    MinMaxAABB box;
    box.Encapsulate(Vector3f(0.0f, 0.0f, 0.0f));
    box.Encapsulate(Vector3f(m_Rect.x, m_Rect.y, 0.0f));
    box.Encapsulate(Vector3f(m_Rect.x + m_Rect.width, m_Rect.y + m_Rect.height, 0.0f));
    m_Mesh->SetBounds(box.ToAABB());
    m_Mesh->MarkDataChanged(channels, true);
    // The pass is local, so the cursors are copied for the caret queries below.
    m_CursorPositions.assign(pass.GetCursorPositions().begin(), pass.GetCursorPositions().end());
}

// Anchors 0 to 8 run row by row: anchor % 3 picks the left edge, centre or right edge, and anchor
// / 3 picks top, middle or bottom. Only the text's height is subtracted; its width plays no part.
// For a rectangle of (0, 0, 100, 50) and a text 20 high, anchor 4 gives (50, 15) and anchor 8
// gives (100, 30). Other anchors give (0, 0).
Vector2f TextMeshGenerator::GetTextOffset(const Rectf& r) const
{
    const float h = m_Rect.height;
    Vector2f offset(0.0f, 0.0f);
    switch (m_Settings.anchor)
    {
        case 0:
            offset = Vector2f(r.x, r.y);
            break;
        case 1:
            offset = Vector2f(r.x + r.width / 2.0f, r.y);
            break;
        case 2:
            offset = Vector2f(r.x + r.width, r.y);
            break;
        case 3:
            offset = Vector2f(r.x, r.y + (r.height - h) / 2.0f);
            break;
        case 4:
            offset = Vector2f(r.x + r.width / 2.0f, r.y + (r.height - h) / 2.0f);
            break;
        case 5:
            offset = Vector2f(r.x + r.width, r.y + (r.height - h) / 2.0f);
            break;
        case 6:
            offset = Vector2f(r.x, r.y + r.height - h);
            break;
        case 7:
            offset = Vector2f((r.x + (r.x + r.width)) / 2.0f, r.y + r.height - h);
            break;
        case 8:
            offset = Vector2f(r.x + r.width, r.y + r.height - h);
            break;
        default:
            break;
    }
    return Vector2f(Round(offset.x), Round(offset.y));
}

Vector2f TextMeshGenerator::GetCursorPosition(const Rectf& rect, int32_t index) const
{
    if (index < 0)
    {
        index = 0;
    }
    else
    {
        index = std::min(index, int32_t(m_Text.size()));
        // Matches the length cap of the layout pass: index 16382 gives 65532 and passes, while
        // 16383 gives 65536 and is set to kMaxLength. The 64-bit product cannot overflow.
        if (int64_t(index) * 4 + 4 > 65535)
        {
            index = TextLayoutPass::kMaxLength;
        }
    }
    const Vector2f offset = GetTextOffset(rect);
    if (m_CursorPositions.empty())
    {
        return offset;
    }
    // The index is also held to the last cursor recorded, in case the layout produced fewer than
    // the text has units.
    const Vector2f& cursor = m_CursorPositions[std::min(size_t(index), m_CursorPositions.size() - 1)];
    return Vector2f(offset.x + cursor.x, offset.y + cursor.y);
}

// A binary search over the cursors, which relies on y never decreasing with the index and on x not
// decreasing within a line. It returns the cursor nearest to the point on the line it hits.
int32_t TextMeshGenerator::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f p(point.x - offset.x, point.y - offset.y);
    float lineHeight = 0.0f;
    if (auto* font = dynamic_cast<Font*>(DereferenceInstanceID(m_Settings.font)))
    {
        const int32_t fontSize = font->GetFontSize();
        // The font's spacing is scaled to the requested size: spacing 18 at size 16 becomes 36 at
        // size 32. A size of 0 on either side uses the spacing unscaled, which also avoids
        // dividing by zero.
        lineHeight = m_Settings.fontSize == 0 || fontSize == 0
                         ? font->GetLineSpacing()
                         : font->GetLineSpacing() * float(m_Settings.fontSize) / float(fontSize);
    }
    lineHeight = Round(lineHeight);
    const auto& cursors = m_CursorPositions;
    int32_t lo = 0;
    int32_t hi = int32_t(cursors.size()) - 1;
    while (lo <= hi)
    {
        const int32_t mid = (lo + hi) >> 1;
        const Vector2f& at = cursors[size_t(mid)];
        // A cursor's line is hit when at.y <= p.y < at.y + lineHeight. With height 20 and p.y =
        // 25, a cursor at y 0 is too early (0 <= 5) and one at y 20 is a hit.
        if (at.y <= p.y - lineHeight)
        {
            lo = mid + 1;
            continue;
        }
        if (at.y > p.y)
        {
            hi = mid - 1;
            continue;
        }
        // Borders lie halfway between neighbouring cursors. With cursors at x 0, 10 and 20, a
        // point at 14 stays with 10, while 16 passes the border at 15 and moves on. A neighbour on
        // another line is replaced by a far-off x, so the ends of a line take the points beyond
        // them.
        const int32_t next = std::min(mid + 1, int32_t(cursors.size()) - 1);
        const float rightX = cursors[size_t(next)].y == at.y ? cursors[size_t(next)].x : 10000.0f;
        if ((at.x + rightX) / 2.0f < p.x)
        {
            lo = mid + 1;
            continue;
        }
        const int32_t previous = std::max(mid - 1, 0);
        const float leftX = cursors[size_t(previous)].y == at.y ? cursors[size_t(previous)].x : -10000.0f;
        if ((at.x + leftX) / 2.0f > p.x)
        {
            hi = mid - 1;
            continue;
        }
        return mid;
    }
    // No cursor claimed the point. Above the first line hi is -1 and the result is 0; below the
    // last line hi is the last index. An empty list also gives 0.
    return std::max(hi, 0);
}

Font* GetDefaultFont()
{
    // A remembered font that no longer resolves falls through to the built-in one, which is
    // remembered in its place. A failed lookup stores 0, so the next call tries again.
    if (auto* font = dynamic_cast<Font*>(g_DefaultFont != 0 ? DereferenceInstanceID(g_DefaultFont) : nullptr))
    {
        return font;
    }
    auto* font = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf"));
    g_DefaultFont = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

void SetDefaultFont(InstanceID font)
{
    g_DefaultFont = font;
}

TextMeshGenerator* GetTextMeshGenerator(const char16_t* text, int32_t length, TextRendering::Font* requested,
                                        int32_t anchor, int32_t alignment, bool richText, bool pixelCorrect,
                                        ColorRGBA32 color, int32_t fontSize, float wrapWidth, float tabSize,
                                        float lineSpacing, int32_t fontStyle)
{
    Font* font = requested != nullptr ? static_cast<Font*>(requested) : GetDefaultFont();
    if (font == nullptr)
    {
        if (!g_ReportedMissingDefaultFont)
        {
            ErrorString("The built-in font \"Arial.ttf\" is missing: text without a font of its own is not drawn.");
            g_ReportedMissingDefaultFont = true;
        }
        return nullptr;
    }
    bool overrideAsked = false;
    // Fonts that are not dynamic ignore size and style, so both are zeroed before hashing and such
    // requests share one generator. The request is noted so that the warning comes only when a
    // generator is built, not on each cache hit.
    if (!font->IsDynamic())
    {
        overrideAsked = fontSize != 0 || fontStyle != 0;
        fontSize = 0;
        fontStyle = 0;
    }
    // Anchor 5, the right column, gives 5 % 3 = 2.
    if (alignment == kAlignmentFromAnchor && anchor >= 0 && anchor <= 8)
    {
        alignment = anchor % 3;
    }
    TextMeshGenerator::Settings settings;
    settings.font = font->GetInstanceID();
    settings.anchor = anchor;
    settings.alignment = alignment;
    settings.richText = richText;
    settings.pixelCorrect = pixelCorrect;
    settings.color = color;
    settings.fontSize = fontSize;
    settings.fontStyle = fontStyle;
    settings.wrapWidth = wrapWidth;
    settings.tabSize = tabSize;
    settings.lineSpacing = lineSpacing;
    // Clamped before hashing, because CacheKey and Matches both work with the length as given.
    length = std::max(length, 0);
    GeneratorCacheLists& cache = Cache();
    const uint64_t key = CacheKey(text, length, settings);
    if (const auto found = cache.byKey.find(key); found != cache.byKey.end())
    {
        // Generators under one key may differ in anchor and alignment, so each is compared in full
        // and the oldest match wins.
        for (TextMeshGenerator* cached : found->second)
        {
            if (cached->Matches(text, length, settings))
            {
                // Counts as a use, which keeps the generator from ageing out.
                cached->SetLastUsedFrame(FrameCount());
                return cached;
            }
        }
    }
    if (overrideAsked)
    {
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    }
    // The placeholder is replaced before storing, so GetTextOffset gets a real anchor. The key
    // stays the same because the anchor is not hashed.
    if (settings.anchor == kAnyAnchor)
    {
        settings.anchor = 0;
    }
    void* memory = MemAllocLabelled(sizeof(TextMeshGenerator), kMemFont, 16, "", __LINE__);
    auto* generator = new (memory) TextMeshGenerator(text, length, settings);
    generator->Generate();
    generator->SetLastUsedFrame(FrameCount());
    cache.Add(generator, CacheKey(text, length, generator->GetSettings()));
    return generator;
}

// With a limit of 5, a generator last used in frame 10 survives frame 15 and is destroyed in frame
// 16, along with its mesh.
void AgeTextMeshGenerators()
{
    const int32_t frame = FrameCount();
    GeneratorCacheLists& cache = Cache();
    // One pass that keeps the survivors in creation order.
    size_t kept = 0;
    for (size_t i = 0; i < cache.generators.size(); ++i)
    {
        TextMeshGenerator* generator = cache.generators[i];
        if (frame - generator->GetLastUsedFrame() > kMaxAge)
        {
            // The map must let go of the pointer before the generator is destroyed. keys[i] is
            // still intact here because kept never exceeds i.
            cache.Forget(generator, cache.keys[i]);
            DestroyGenerator(generator);
            continue;
        }
        cache.generators[kept] = generator;
        cache.keys[kept] = cache.keys[i];
        ++kept;
    }
    // Cuts off the tail, which holds only moved or destroyed entries.
    cache.generators.resize(kept);
    cache.keys.resize(kept);
}

void FlushTextMeshGenerators()
{
    GeneratorCacheLists& cache = Cache();
    while (!cache.generators.empty())
    {
        DestroyGenerator(cache.generators.back());
        cache.generators.pop_back();
        cache.keys.pop_back();
    }
    // Until this point the map still holds pointers to destroyed generators, so it has to be
    // emptied before the next search.
    cache.byKey.clear();
}

size_t GetTextMeshGeneratorCount()
{
    return Cache().generators.size();
}
} // namespace TextRenderingPrivate
