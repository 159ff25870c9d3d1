/*
 * Checks three lookup helpers: the map from texture ids to native textures, the whole-word search
 * in an extension string, and the cache that makes one vertex declaration per channel layout. The
 * map is tested both on its own and through a device, which uses one map for the whole process.
 * The cache is tested through a subclass that counts how often its create and destroy hooks run.
 */
#include "Runtime/GfxDevice/ExtensionString.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <gtest/gtest.h>

TEST(TextureIdMap, GrowsPastHalfFullAndKeepsTheLastRegistration)
{
    TextureIdMap map;
    map.Initialize();
    EXPECT_EQ(map.GetBucketCount(), 32u);
    // Ids 11 to 26 are 16 entries, exactly half of 32 buckets, which does not grow the map yet.
    // The 17th entry, id 100, doubles it to 64.
    for (int id = 11; id < 11 + 16; ++id)
    {
        map.Register(id, uint64_t(id) * 10);
    }
    EXPECT_EQ(map.GetBucketCount(), 32u);
    map.Register(100, 1000);
    EXPECT_EQ(map.GetBucketCount(), 64u);

    map.Register(200, 0x1'0000'0007ull);
    map.Register(200, 0x2'0000'0009ull);
    EXPECT_EQ(map.Lookup(200), 9u); // the low 32 bits of the second value
    // 17 entries from before plus one for id 200: registering the id again replaced its value and
    // added no entry.
    EXPECT_EQ(map.GetEntryCount(), 18u);
    map.Unregister(200);
    EXPECT_EQ(map.Lookup(200), 0u);
    // Removing an id that is already gone changes nothing. Id 12 was registered before the growth
    // and must still be found afterwards.
    map.Unregister(200);
    EXPECT_EQ(map.Lookup(12), 120u);
}

TEST(TextureIdMap, DeviceOperationsUseTheProcessMap)
{
    TestGfxDevice device;
    EXPECT_TRUE(GetTextureIdMap().IsReady());
    const TextureID id = device.CreateTextureID();
    device.RegisterNativeTexture(id, 77);
    EXPECT_EQ(device.LookupNativeTexture(id), 77u);
    device.UnregisterNativeTexture(id);
    EXPECT_EQ(device.LookupNativeTexture(id), 0u);
}

TEST(ExtensionString, MatchesWholeWordsOnly)
{
    struct Case
    {
        const char* extensions;
        const char* name;
        bool expected;
    };

    // A hit needs a space or the string's end on both sides, so a longer name with the same start
    // does not count, but the search goes on to later words. A name that contains a space matches
    // nothing.
    const Case cases[] = {
        {"GL_OES_depth24 GL_EXT_sRGB_write_control GL_OES_mapbuffer", "GL_EXT_sRGB", false},
        {"GL_OES_depth24 GL_EXT_sRGB_write_control GL_EXT_sRGB", "GL_EXT_sRGB", true},
        {"GL_EXT_sRGB GL_OES_depth24", "GL_EXT_sRGB", true},
        {"GL_EXT_sRGB GL_OES_depth24", "GL_EXT_sRGB GL_OES_depth24", false},
        {"GL_EXT_sRGB", "", false},
        {nullptr, "GL_EXT_sRGB", false},
        {"GL_EXT_sRGB", nullptr, false},
        // A failed occurrence is no word start for the next one.
        {"GL_AGL_A ", "GL_A", false},
        {"GL_AGL_A GL_A", "GL_A", true},
        {"XGL_A", "GL_A", false},
        {"", "GL_A", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.extensions ? c.extensions : "none") << " / "
                                        << (c.name ? c.name : "none"));
        EXPECT_EQ(HasExtensionInString(c.extensions, c.name), c.expected);
    }
}

namespace
{
class CountingDeclarationCache : public VertexDeclarationCache
{
public:
    // Clearing must happen here: once the base destructor runs, a virtual call no longer reaches
    // the destroy hook of this class.
    ~CountingDeclarationCache() override { Clear(); }

    int created = 0;
    int destroyed = 0;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout&) override
    {
        ++created;
        return new VertexDeclaration;
    }

    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        ++destroyed;
        delete declaration;
    }
};
} // namespace

TEST(VertexDeclarationCache, OneDeclarationPerLayoutUntilCleared)
{
    CountingDeclarationCache cache;
    VertexChannelLayout a;
    a.channels[0] = ChannelInfo{0, 0, 0, 3};
    VertexChannelLayout b = a;
    // The layouts differ in one field of the last channel set, which is enough for a second
    // declaration.
    b.channels[7].dimension = 4;
    VertexDeclaration* first = cache.GetVertexDeclaration(a);
    EXPECT_EQ(cache.GetVertexDeclaration(a), first);
    EXPECT_NE(cache.GetVertexDeclaration(b), first);
    EXPECT_EQ(cache.created, 2);
    EXPECT_TRUE(VertexChannelLayoutLess()(a, b));
    EXPECT_FALSE(VertexChannelLayoutLess()(b, a));
    // Destroys both declarations, so the pointer kept in first is dangling from here. Asking for
    // the same layout again makes a new one.
    cache.Clear();
    EXPECT_EQ(cache.destroyed, 2);
    EXPECT_EQ(cache.GetCount(), 0u);
    cache.GetVertexDeclaration(a);
    EXPECT_EQ(cache.created, 3);
}
