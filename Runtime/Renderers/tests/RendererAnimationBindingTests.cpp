/*
 * Tests how animation curves reach a renderer's material slots and material properties. A path
 * string goes through GenerateBinding, which packs it into a GenericBinding; BindValue ties that
 * to a renderer in a BoundProperty, and the getters and setters then work on the bound record.
 * Property writes land in the renderer's property block and leave the material as it was, while
 * emission color writes can also be passed on to the realtime lighting interface. That interface
 * is a global, so a test that installs its own has to take it out again before it ends.
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Modules/IEnlighten.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Mesh/tests/MeshDeviceTestSupport.h"
#include "Runtime/Renderers/RendererAnimationBinding.h"
#include "Runtime/Renderers/Skinning/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Renderers/tests/RendererTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/tests/PropertyIdsHandedOutAnew.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Records each emission update in order, so tests can count them and see which renderer and color
// were sent.
class BindingTestEnlighten final : public IEnlighten
{
public:
    bool UpdateRendererEmission(Renderer& renderer, const ColorRGBAf& color) override
    {
        // Keeps the renderer's address and a copy of the color, so later writes do not alter what
        // was recorded.
        updates.push_back({&renderer, color});
        return true;
    }

    bool MarkRendererSystemDirty(int32_t) override { return false; }

    std::vector<std::pair<Renderer*, ColorRGBAf>> updates;
};

// Lets unique_ptr own engine objects, which are destroyed through DeleteObjectNow and not with
// plain delete.
template <class T>
struct BindingObjectDeleter
{
    void operator()(T* object) const { DeleteObjectNow(object); }
};

template <class T>
using BindingObjectPtr = std::unique_ptr<T, BindingObjectDeleter<T>>;

// The defaults are what the property tests expect to read before any write. The channels of _Tint
// all differ, so picking the wrong component shows up as a wrong value.
constexpr const char kBindingTestShader[] = "Shader \"Test/Binding\" {\n"
                                            "Properties {\n"
                                            "  _Glow (\"Glow\", Float) = 0.5\n"
                                            "  _Tint (\"Tint\", Color) = (0.25, 0.5, 0.75, 1)\n"
                                            "}\n"
                                            "SubShader { Pass { } }\n"
                                            "}\n";
} // namespace

class RendererBindingTest : public MeshDeviceTest
{
public:
    // Generates with `path` and binds; false when generation refuses.
    static bool Bind(const IAnimationBinding& binding, Renderer& renderer, const char* path, bool objectCurve,
                     BoundProperty& bound)
    {
        GenericBinding generic;
        generic.isPPtrCurve = objectCurve ? 1 : 0;
        if (!binding.GenerateBinding(path, objectCurve, generic))
        {
            return false;
        }
        // The target is filled in before BindValue, since the getters and setters receive nothing
        // but the bound record.
        bound.target = &renderer;
        binding.BindValue(renderer, generic, bound);
        return true;
    }

    RendererTestScene scene;
    RendererTestObjects objects;
    // Both handlers are shared instances that the fixture refers to but does not own.
    const RendererAnimationBinding& slots = *GetRendererAnimationBinding();
    const RendererMaterialAnimationBinding& properties = *GetRendererMaterialAnimationBinding();
};

TEST_F(RendererBindingTest, PathsGenerateTheirWords)
{
    using B = RendererMaterialAnimationBinding;

    struct Case
    {
        const char* path;
        bool objectCurve;
        bool accepted;
        B::ValueKind kind;
        uint32_t component;
    };

    // A single letter after the second dot picks the component, from either the r to a or the x to
    // w set: "_Tint.a" gives 3 and "_Offset.z" gives 2. Two letters, an unknown letter or an empty
    // suffix refuse the path, as do object curves and any prefix other than "material.".
    const Case cases[] = {
        {"material._Glow", false, true, B::kFloatValue, 0},
        {"material._Tint.r", false, true, B::kColorValue, 0},
        {"material._Tint.a", false, true, B::kColorValue, 3},
        {"material._Offset.x", false, true, B::kVectorValue, 0},
        {"material._Offset.z", false, true, B::kVectorValue, 2},
        {"material._Tint.rg", false, false, B::kFloatValue, 0},
        {"material._Tint.q", false, false, B::kFloatValue, 0},
        {"material._Tint.", false, false, B::kFloatValue, 0},
        {"material._Glow", true, false, B::kFloatValue, 0},
        {"materials._Glow", false, false, B::kFloatValue, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        GenericBinding generic;
        ASSERT_EQ(properties.GenerateBinding(c.path, c.objectCurve, generic), c.accepted);
        if (!c.accepted)
        {
            // A refused path leaves no word worth checking.
            continue;
        }
        EXPECT_EQ(B::WordKind(generic.attribute), c.kind);
        EXPECT_EQ(B::WordComponent(generic.attribute), c.component);
        const std::string path = c.path;
        // "material." is 9 characters long. In "material._Tint.r" the next dot is at 14, so 14 - 9
        // = 5 characters give "_Tint". Without a second dot, find returns npos, and the huge count
        // makes substr run to the end of the string.
        const std::string name = path.substr(9, path.find('.', 9) - 9);
        // Kind and component share the word with the name, so only the hash bits under kNameMask
        // can be compared.
        EXPECT_EQ(B::WordName(generic.attribute), FastPropertyName::HashName(name.c_str()) & B::kNameMask);
    }

    struct SlotCase
    {
        const char* path;
        bool objectCurve;
        bool accepted;
        uint32_t slot;
    };

    // The number in brackets becomes the attribute itself, so data[2] gives 2. A negative index, a
    // missing bracket, another array member or a float curve is refused.
    const SlotCase slotCases[] = {
        {"m_Materials.Array.data[2]", true, true, 2},   {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[-1]", true, false, 0}, {"m_Materials.Array.data[2]", false, false, 0},
        {"m_Materials.Array.data[2", true, false, 0},   {"m_Materials.Array.size", true, false, 0},
    };
    for (const SlotCase& c : slotCases)
    {
        SCOPED_TRACE(c.path);
        GenericBinding generic;
        ASSERT_EQ(slots.GenerateBinding(c.path, c.objectCurve, generic), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(generic.attribute, c.slot);
        }
    }
}

TEST_F(RendererBindingTest, SlotBindingReadsAndWritesOnlyExistingSlots)
{
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(1, PPtr<Material>(99));
    GenericBinding generic;
    ASSERT_TRUE(slots.GenerateBinding("m_Materials.Array.data[1]", true, generic));
    BoundProperty bound;
    bound.target = &renderer;
    // BindValue returns 21, the same number under which the binding cache holds this handler.
    EXPECT_EQ(slots.BindValue(renderer, generic, bound), 21);
    EXPECT_EQ(slots.GetPPtrValue(bound), 99);
    slots.SetPPtrValue(bound, 123);
    EXPECT_EQ(renderer.GetMaterial(1), 123);

    BoundProperty past;
    // Binding slot 2 of a renderer with two slots still succeeds; the range is dealt with on
    // access, where a read gives 0 and a write is dropped.
    ASSERT_TRUE(Bind(slots, renderer, "m_Materials.Array.data[2]", true, past));
    EXPECT_EQ(slots.GetPPtrValue(past), 0);
    slots.SetPPtrValue(past, 5);
    // The write past the end neither grows the array nor spills into another slot.
    EXPECT_EQ(renderer.GetMaterialCount(), 2);
    EXPECT_EQ(renderer.GetMaterial(0), 0);
}

TEST_F(RendererBindingTest, PropertyValuesComeFromTheMaterialUntilTheBlockHasThem)
{
    // Declared before the material, so the material that uses the shader is destroyed first.
    BindingObjectPtr<Shader> shader(static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemBaseObject)));
    shader->Parse(kBindingTestShader, std::strlen(kBindingTestShader));
    BindingObjectPtr<Material> material(Material::CreateWithShader(shader.get(), 0));
    ASSERT_TRUE(material->HasProperty(FastPropertyName("_Glow")));

    MeshRenderer& renderer = objects.MakeMeshRenderer();
    renderer.SetMaterialCount(2);
    // Slot 0 stays empty, so the lookup has to go past it to find the material in slot 1.
    renderer.SetMaterial(1, PPtr<Material>(material->GetInstanceID()));
    BoundProperty glow;
    ASSERT_TRUE(Bind(properties, renderer, "material._Glow", false, glow));
    EXPECT_FLOAT_EQ(properties.GetFloatValue(glow), 0.5f);
    // Reading must not create a block; only a write does.
    EXPECT_EQ(renderer.GetPropertyBlock(), nullptr);

    properties.SetFloatValue(glow, 3.0f);
    ASSERT_NE(renderer.GetPropertyBlock(), nullptr);
    EXPECT_FLOAT_EQ(properties.GetFloatValue(glow), 3.0f);
    // The material may be shared by other renderers, so the animated value must not leak into it.
    EXPECT_FLOAT_EQ(material->GetFloat(FastPropertyName("_Glow")), 0.5f);
    // A copy recomputes the hash from its contents; equality shows that the write kept the block's
    // stored hash up to date.
    EXPECT_EQ(renderer.GetPropertyBlock()->GetHash(),
              MaterialPropertyBlock(*renderer.GetPropertyBlock()).ComputeHash());

    BoundProperty tintGreen;
    ASSERT_TRUE(Bind(properties, renderer, "material._Tint.g", false, tintGreen));
    // The block exists by now but lacks _Tint, so the fallback to the material works per property.
    // Green is component 1 of (0.25, 0.5, 0.75, 1), hence 0.5.
    EXPECT_FLOAT_EQ(properties.GetFloatValue(tintGreen), 0.5f);

    // A name no material has reads 0.
    BoundProperty unknown;
    ASSERT_TRUE(Bind(properties, renderer, "material._NeverSeen.x", false, unknown));
    EXPECT_EQ(properties.GetFloatValue(unknown), 0.0f);
    properties.SetFloatValue(unknown, 2.0f);
    EXPECT_EQ(properties.GetFloatValue(unknown), 2.0f);
}

TEST_F(RendererBindingTest, EmissionReachesTheRealtimeLightingOnlyWithARealtimeLightmap)
{
    BindingTestEnlighten enlighten;
    SetIEnlighten(&enlighten);
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    BoundProperty red;
    BoundProperty blue;
    ASSERT_TRUE(Bind(properties, renderer, "material._EmissionColor.r", false, red));
    ASSERT_TRUE(Bind(properties, renderer, "material._EmissionColor.b", false, blue));

    // With this value as the dynamic index the color is still written to the block, but no update
    // goes to the lighting.
    renderer.SetLightmapIndex(0xFFFE, 1);
    properties.SetFloatValue(red, 0.5f);
    properties.SetFloatValue(blue, 0.25f);
    EXPECT_TRUE(enlighten.updates.empty());
    ColorRGBAf color;
    ASSERT_TRUE(renderer.GetPropertyBlock()->GetColor(FastPropertyName("_EmissionColor"), color));
    EXPECT_NEAR(color.b, 0.25f, 1e-5f);

    renderer.SetLightmapIndex(2, 1);
    // Red alone sends nothing. The blue write sends one update holding the whole color, with 0.75
    // for red taken from the earlier write, so animating several channels does not send one update
    // for each.
    properties.SetFloatValue(red, 0.75f);
    EXPECT_TRUE(enlighten.updates.empty());
    properties.SetFloatValue(blue, 0.125f);
    ASSERT_EQ(enlighten.updates.size(), 1u);
    EXPECT_EQ(enlighten.updates[0].first, &renderer);
    EXPECT_NEAR(enlighten.updates[0].second.r, 0.75f, 1e-5f);
    EXPECT_NEAR(enlighten.updates[0].second.b, 0.125f, 1e-5f);
    // The installed object is a local, so the global pointer has to be cleared before it goes out
    // of scope.
    SetIEnlighten(nullptr);
}

// The renderers' handlers reach the binding cache's slots through the animation module, and a
// clip binding of the material-property kind binds and writes through the cache.
TEST_F(RendererBindingTest, HandlersReachTheBindingCacheAndBindThroughIt)
{
    AnimationBindingCache& cache = *AnimationBindingCache::Get();
    EXPECT_EQ(cache.GetHandler(20), GetBlendshapePropertyBinding());
    EXPECT_EQ(cache.GetHandler(21), &slots);
    EXPECT_EQ(cache.GetHandler(22), &properties);
    EXPECT_EQ(cache.GetHandler(23), GetSpriteRendererAnimationBinding());
    for (uint32_t slot = 20; slot <= 23; ++slot)
    {
        EXPECT_NE(cache.GetHandler(slot), nullptr) << slot;
    }

    MeshRenderer& renderer = objects.MakeMeshRenderer();
    GenericBinding glow;
    ASSERT_TRUE(properties.GenerateBinding("material._Glow", false, glow));
    glow.path = 5;
    // GenerateBinding is given just the path and curve type, so the test fills in the class and
    // binding kind that the cache uses to choose a handler. The class is the Renderer base, yet it
    // binds to a mesh renderer.
    glow.classID = uint16_t(Renderer::kClassID);
    glow.customType = uint8_t(RendererMaterialAnimationBinding::kBindingKind);
    BoundProperty record;
    EXPECT_EQ(cache.BindFloat(glow, RendererTestObjects::TransformOf(renderer), record), 100002);
    // The record keeps the handler's slot, 22, which differs from the value BindFloat returns.
    EXPECT_EQ(record.kind, 22);
    EXPECT_EQ(record.handler, &properties);
    EXPECT_EQ(record.target, &renderer);
    EXPECT_FALSE(record.SetFloat(2.0f)) << "handler writes are never reported";
    ASSERT_NE(renderer.GetPropertyBlock(), nullptr);
    EXPECT_FLOAT_EQ(record.GetFloat(), 2.0f);
}

TEST_F(RendererBindingTest, EmissionReachesTheRealtimeLightingAfterTheNamesAreHandedOutAnew)
{
    BindingTestEnlighten enlighten;
    SetIEnlighten(&enlighten);
    // Interned, as a material that names it would.
    FastPropertyName("_EmissionColor");
    MeshRenderer& renderer = objects.MakeMeshRenderer();
    renderer.SetLightmapIndex(2, 1);
    BoundProperty blue;
    ASSERT_TRUE(Bind(properties, renderer, "material._EmissionColor.b", false, blue));
    properties.SetFloatValue(blue, 0.5f);
    ASSERT_EQ(enlighten.updates.size(), 1u);

    // From here the ID once held by the emission name belongs to another name. Code that compared
    // against an ID remembered from the first half would miss the next write.
    HandKeptPropertyIdToAnotherName(FastPropertyName("_EmissionColor"));
    // Interned anew, as the next material that names it would.
    FastPropertyName("_EmissionColor");
    // A second renderer lets the last check tell the new update from the first one.
    MeshRenderer& other = objects.MakeMeshRenderer();
    other.SetLightmapIndex(2, 1);
    ASSERT_TRUE(Bind(properties, other, "material._EmissionColor.b", false, blue));
    properties.SetFloatValue(blue, 0.25f);
    ASSERT_EQ(enlighten.updates.size(), 2u);
    EXPECT_EQ(enlighten.updates[1].first, &other);
    SetIEnlighten(nullptr);
}
