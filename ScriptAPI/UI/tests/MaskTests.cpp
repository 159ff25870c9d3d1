// Masks over small hierarchies of the test scene: which stencil copy a graphic renders with, how
// the copies are shared and given back, the mask graphic's own colour-write copy, and the raycast
// filter of the mask's rectangle.
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/StencilMaterial.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/tests/GraphicTestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;

// The reference value held by the material, from which the tests tell how many masks enclose a
// graphic.
float StencilOf(Material* material)
{
    return material->GetFloat(Managed::NewString("_Stencil"));
}

// Each test starts with an empty overlay canvas, builds masks below it with Nest or
// NewGraphicObject, and then asks a graphic for the material it would render with.
class UIMasks : public UITestScene
{
protected:
    void SetUp() override
    {
        // The base comes first, as the canvas is created in the scene that it sets up.
        UITestScene::SetUp();
        m_Canvas = NewOverlayCanvas("Canvas");
    }

    RectTransform* RectOf(GameObject* object) { return static_cast<RectTransform*>(object->get_transform()); }

    GameObject* NewGraphicObject(GameObject* parent, float size, bool withGraphic = true)
    {
        // A null parent stands for the canvas itself, so that Nest can start its chain without a
        // special case.
        GameObject* object = NewRectObject("Graphic", parent != nullptr ? parent : m_Canvas->get_gameObject());
        Add<VorlaEngine::CanvasRenderer>(object);
        if (withGraphic)
        {
            Add<PlainGraphic>(object);
        }
        RectOf(object)->set_sizeDelta(Vector2(size, size));
        return object;
    }

    // `depth` masks nested under the canvas, each with a graphic, and a plain graphic inside them.
    std::vector<Mask*> Nest(int depth, PlainGraphic*& inside)
    {
        // Filled from the outermost mask inwards, so index 0 is the one nearest the canvas. At
        // depth 0 the list is empty and the graphic goes directly under the canvas.
        std::vector<Mask*> masks;
        GameObject* parent = nullptr;
        for (int i = 0; i < depth; ++i)
        {
            parent = NewGraphicObject(parent, 50);
            masks.push_back(Add<Mask>(parent));
        }
        inside = static_cast<PlainGraphic*>(NewGraphicObject(parent, 10)->GetComponent<PlainGraphic>());
        return masks;
    }

    // What a graphic renders with while no mask applies; comparing with it tells a stencil copy
    // from the original.
    static Material* BaseMaterial() { return Graphic::get_defaultGraphicMaterial(); }

    Canvas* m_Canvas = nullptr;
};

TEST_F(UIMasks, EachEnabledEnclosingMaskAddsAStencilBit)
{
    struct Case
    {
        const char* what;
        int depth;
        std::vector<int> disabled;
        float stencil; // 0: the base material
    };

    // Each mask in effect sets one more bit from the lowest up: two give 1 + 2 = 3. Disabling the
    // outer one leaves depth 1 and so the value 1, not 2, because the bits follow the count and
    // not the place in the hierarchy. Eight bits hold at most 255, which nine masks do not exceed.
    const Case cases[] = {
        {"two masks", 2, {}, 3},
        {"the outer one disabled", 2, {0}, 1},
        {"both disabled", 2, {0, 1}, 0},
        {"nine masks saturate", 9, {}, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlainGraphic* inside = nullptr;
        std::vector<Mask*> masks = Nest(c.depth, inside);
        for (int index : c.disabled)
        {
            masks[size_t(index)]->set_enabled(false);
        }
        Material* material = inside->get_materialForRendering();
        if (c.stencil == 0)
        {
            EXPECT_EQ(material, BaseMaterial());
        }
        else
        {
            // The value is written to a copy; on the base material itself it would reach every
            // graphic that shares it.
            EXPECT_NE(material, BaseMaterial());
            EXPECT_FLOAT_EQ(StencilOf(material), c.stencil);
            EXPECT_FLOAT_EQ(material->GetFloat(Managed::NewString("_StencilComp")), 3);
        }
    }
}

TEST_F(UIMasks, UnmaskableGraphicsAndMasksWithoutAGraphicKeepTheBaseMaterial)
{
    PlainGraphic* inside = nullptr;
    Nest(1, inside);
    // The enclosing mask stays enabled, so the base material is due to the graphic's own setting
    // alone.
    inside->set_maskable(false);
    EXPECT_EQ(inside->get_materialForRendering(), BaseMaterial());

    // Without a graphic of its own the mask has nothing to draw into the stencil, so it must not
    // count: graphics below would otherwise be tested against a value that was never written.
    GameObject* bare = NewGraphicObject(nullptr, 50, false);
    Add<Mask>(bare);
    auto* under = NewGraphicObject(bare, 10)->GetComponent<PlainGraphic>();
    EXPECT_EQ(under->get_materialForRendering(), BaseMaterial());
}

TEST_F(UIMasks, GraphicsOfOneMaterialAndDepthShareOneCopyUntilBothGiveItBack)
{
    PlainGraphic* first = nullptr;
    std::vector<Mask*> masks = Nest(1, first);
    auto* second = NewGraphicObject(masks[0]->get_gameObject(), 10)->GetComponent<PlainGraphic>();
    Material* shared = first->get_materialForRendering();
    // Asking is what fetches the copy. The second graphic has the same base material and depth, so
    // it gets the first one's copy and raises the use count instead of making another.
    EXPECT_EQ(second->get_materialForRendering(), shared);
    ASSERT_GE(StencilMaterial::m_List->Count(), 1);
    StencilMaterial::MatEntry* entry = nullptr;
    // Looked up by its copy, since the list can also hold other entries, such as that of the
    // mask's own graphic.
    for (int32_t i = 0; i < StencilMaterial::m_List->Count(); ++i)
    {
        if ((*StencilMaterial::m_List)[i]->customMat == shared)
        {
            entry = (*StencilMaterial::m_List)[i];
        }
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->count, 2);
    const int32_t entries = StencilMaterial::m_List->Count();
    first->set_enabled(false);
    EXPECT_EQ(entry->count, 1);
    second->set_enabled(false);
    // The last user takes the entry out of the list, so entry is not to be read from here on.
    EXPECT_EQ(StencilMaterial::m_List->Count(), entries - 1);
    // The copy is destroyed with the frame and not at once; only then does it convert to false.
    Frame();
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(shared));
}

TEST_F(UIMasks, AddRefusesWhatCannotBeMasked)
{
    // The list may not exist before its first use, which is why null is counted as zero here and
    // again below.
    const int32_t entries = StencilMaterial::m_List != nullptr ? StencilMaterial::m_List->Count() : 0;
    EXPECT_EQ(StencilMaterial::Add(BaseMaterial(), 0), nullptr);
    EXPECT_EQ(StencilMaterial::Add(nullptr, 1), nullptr);

    auto* plain = reinterpret_cast<Material*>(Managed::NewObject(Managed::ClassOf<Material>()));
    Material::Construct(plain, Shader::Find(Managed::NewString("Sprites/Default")));
    // A marker that is neither null nor a real material and is never dereferenced: a null
    // afterwards must have come from Add.
    Material* result = reinterpret_cast<Material*>(1);
    const std::string logged = Logged([&] { result = StencilMaterial::Add(plain, 1); });
    EXPECT_EQ(result, nullptr);
    EXPECT_NE(logged.find("stencil property"), std::string::npos) << logged;
    EXPECT_EQ(StencilMaterial::m_List != nullptr ? StencilMaterial::m_List->Count() : 0, entries);
    // Not in the cache: ignored.
    StencilMaterial::Remove(plain);
    // No object in the scene holds this material, so the test destroys it itself.
    VorlaEngine::Object::DestroyImmediate(plain);
}

TEST_F(UIMasks, TheMaskGraphicsCopyWritesColourOnlyWhileShown)
{
    PlainGraphic* inside = nullptr;
    Mask* mask = Nest(1, inside)[0];
    Graphic* maskGraphic = mask->get_graphic();
    Managed::String* colorMask = Managed::NewString("_ColorMask");
    Material* shown = maskGraphic->get_materialForRendering();
    EXPECT_FLOAT_EQ(shown->GetFloat(colorMask), 15);

    // A hidden mask graphic still has to be drawn for its shape to reach the stencil; only its
    // colour is held back.
    mask->set_showMaskGraphic(false);
    Material* hidden = maskGraphic->get_materialForRendering();
    EXPECT_FLOAT_EQ(hidden->GetFloat(colorMask), 0);

    mask->set_showMaskGraphic(true);
    Material* again = maskGraphic->get_materialForRendering();
    EXPECT_NE(again, hidden);
    EXPECT_FLOAT_EQ(again->GetFloat(colorMask), 15);
    // Lets the pending destruction happen: the copy for the hidden state has lost its user and
    // goes, while the one now in use stays.
    Frame();
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(hidden));
    EXPECT_TRUE(VorlaEngine::Object::op_Implicit(again));
}

TEST_F(UIMasks, AMaskGraphicWithoutABaseMaterialKeepsNoneAndMakesNoCopy)
{
    PlainGraphic* inside = nullptr;
    Mask* mask = Nest(1, inside)[0];
    auto* gone = reinterpret_cast<Material*>(Managed::NewObject(Managed::ClassOf<Material>()));
    Material::Construct(gone, BaseMaterial());
    // Leaves a pointer that is not null though its engine object is gone, which a plain null check
    // would let through.
    VorlaEngine::Object::DestroyImmediate(gone);
    // The cast gives both list members one type, without which the loop could not deduce it.
    for (Material* base : {static_cast<Material*>(nullptr), gone})
    {
        SCOPED_TRACE(base == nullptr ? "none" : "destroyed");
        // Starts as a material unlike either base, so that equality below shows what the call
        // returned.
        Material* result = BaseMaterial();
        const std::string logged = Logged([&] { result = mask->GetModifiedMaterial(base); });
        EXPECT_EQ(result, base);
        EXPECT_EQ(logged, "");
        EXPECT_EQ(mask->m_RenderMaterial, nullptr);
    }
}

TEST_F(UIMasks, APointOutsideTheMasksRectangleHitsNothingInsideIt)
{
    PlainGraphic* inside = nullptr;
    Nest(1, inside);
    // Made larger than the mask on purpose. The point 60 to the right of the centre is within the
    // graphic's half width of 100 but beyond the mask's 25, so only the mask can reject it.
    static_cast<RectTransform*>(inside->get_transform())->set_sizeDelta(Vector2(200, 200));
    const Vector2 centre(UITestScene::kScreenWidth / 2.0f, UITestScene::kScreenHeight / 2.0f);
    EXPECT_TRUE(inside->Raycast(centre, nullptr));
    EXPECT_FALSE(inside->Raycast(centre + Vector2(60, 0), nullptr));
}
} // namespace
} // namespace UITesting
