// The script-side Mesh, Renderer, Sprite, BoneWeight and MaterialPropertyBlock over the renderer
// module's internal calls, on real components.
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/MaterialPropertyBlock.h"
#include "ScriptAPI/Engine/Mesh.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using EngineAPITest::RaisedBy;

// Calls the script-side classes and then checks the native objects behind them, or the other way
// round. Wrappers and native objects are two views of one thing: the helpers here go from native
// to script, and ResolveLiveOrNull goes back. Renderer, mesh and sprite tests share a fixture that
// swaps in a test graphics device and deletes what the tests list for it. The bone weight test
// needs no native object, and the last test checks that dropped property blocks are collected.
template <class T>
T* Wrap(Object* object)
{
    // The cast is unchecked, so T has to be the script class that matches the native object.
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object));
}

// Allocates the managed object without running its script constructor; callers follow it with
// Construct, which sets up the native side.
template <class T>
T* New()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}

// A mesh renderer on its game object and a 16 x 16 texture, destroyed with the fixture.
class ScriptRenderers : public testing::Test
{
protected:
    // The device is installed before any object is created, so that the renderer and the texture
    // are made against the test device. The earlier device is kept for the destructor to put back.
    ScriptRenderers()
        : previousDevice(GetUncheckedGfxDevice())
    {
        SetGfxDevice(&device);
        Vorla::GameObject& object = CreateGameObjectWithComponents("Holder", "Transform", "MeshRenderer", nullptr);
        holder = &object;
        // The native pointer is kept beside the wrapper so that tests can set a state through one
        // side and read it through the other.
        native = dynamic_cast<MeshRenderer*>(object.FindComponentOfExactClass(MeshRenderer::kClassID));
        renderer = Wrap<VorlaEngine::Renderer>(native);
        texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        texture->InitTexture(16, 16, int32_t(TextureFormat::ARGB32), 0, 1, 0);
    }

    ~ScriptRenderers() override
    {
        for (Object* object : made)
        {
            if (FindLoadedObjectAt(object->GetInstanceID(), object) != nullptr)
            {
                DeleteObjectNow(object);
            }
        }
        // Holder and texture go while the test device is still installed. The earlier device is
        // put back last, before the member device itself is destroyed.
        DestroyGameObject(*holder);
        DeleteObjectNow(texture);
        SetGfxDevice(previousDevice);
    }

    TestGfxDevice device;
    GfxDevice* previousDevice;
    Vorla::GameObject* holder = nullptr;
    MeshRenderer* native = nullptr;
    VorlaEngine::Renderer* renderer = nullptr;
    Texture2D* texture = nullptr;
    // Native objects a test created or caused to be created; the destructor deletes those still
    // loaded.
    std::vector<Object*> made;
};

Managed::ArrayOf<VorlaEngine::Vector3>* Vertices(int32_t count)
{
    return reinterpret_cast<Managed::ArrayOf<VorlaEngine::Vector3>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Vector3>(), count));
}
} // namespace

TEST_F(ScriptRenderers, SortingOrderIsCutToSixteenBits)
{
    // The order is stored as a signed 16-bit value, so 40000 wraps to 40000 - 65536 = -25536. The
    // lowest value that fits, -32768, and a small one come back unchanged.
    const std::pair<int32_t, int32_t> cases[] = {{40000, -25536}, {-32768, -32768}, {7, 7}};
    for (const auto& [set, read] : cases)
    {
        SCOPED_TRACE(set);
        renderer->set_sortingOrder(set);
        EXPECT_EQ(renderer->get_sortingOrder(), read);
    }
}

TEST_F(ScriptRenderers, MaterialMembersMakeOneOwnCopyPerSlot)
{
    // Starting from no slots shows that assigning a material, even null, makes slot 0. The slot
    // then holds instance ID 0, which means no material.
    native->SetMaterialCount(0);
    renderer->set_material(nullptr);
    ASSERT_EQ(native->GetMaterialCount(), 1);
    EXPECT_EQ(native->GetMaterialReference(0).GetInstanceID(), 0);

    // Reading the material is not a plain read: it makes a copy for this renderer and stores it in
    // the slot, as the last check confirms by instance ID.
    VorlaEngine::Material* copy = renderer->get_material();
    ASSERT_NE(copy, nullptr);
    auto* material = static_cast<::Material*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(copy)));
    ASSERT_NE(material, nullptr);
    made.push_back(material);
    // An empty slot stands for the engine's default material, which the copy is named after.
    ::Material* source = ::Material::GetDefaultStandardMaterial();
    // The default material is listed as well, so the fixture deletes it along with the copy.
    made.push_back(source);
    EXPECT_EQ(std::string(material->GetName()), std::string(source->GetName()) + " (Instance)");
    // A second read must find the copy already in the slot. The array getter must give the same
    // wrapper too, not a copy of the copy.
    EXPECT_EQ(renderer->get_material(), copy);
    Managed::ArrayOf<VorlaEngine::Material*>* all = renderer->get_materials();
    ASSERT_EQ(all->Length(), 1);
    EXPECT_EQ((*all)[0], copy);
    EXPECT_EQ(native->GetMaterialReference(0).GetInstanceID(), material->GetInstanceID());
}

TEST_F(ScriptRenderers, PropertyBlocksAreCopiedAndCheckedForTheirNativeBlock)
{
    renderer->SetPropertyBlock(nullptr);
    EXPECT_EQ(native->GetPropertyBlock(), nullptr);

    auto* block = New<VorlaEngine::MaterialPropertyBlock>();
    VorlaEngine::MaterialPropertyBlock::Construct(block);
    // An empty block still counts as a block: the renderer now has one, where null left it with
    // none.
    renderer->SetPropertyBlock(block);
    ASSERT_NE(native->GetPropertyBlock(), nullptr);
    // The renderer holds its own copy, so a texture added afterwards shows only in the script's
    // block. The count of 1 reaches the renderer with the next SetPropertyBlock.
    block->AddTexture(3, Wrap<VorlaEngine::Texture>(texture));
    EXPECT_EQ(static_cast<::MaterialPropertyBlock*>(block->m_Ptr)->GetPropertyCount(), 1u);
    EXPECT_TRUE(native->GetPropertyBlock()->IsEmpty());
    renderer->SetPropertyBlock(block);
    EXPECT_EQ(native->GetPropertyBlock()->GetPropertyCount(), 1u);

    block->DestroyBlock();
    // Once its native block is gone, the script object can no longer be handed to the renderer;
    // the call raises instead of clearing the renderer's block.
    EXPECT_EQ(RaisedBy([&] { renderer->SetPropertyBlock(block); }), "System.NullReferenceException: GetRef");
    // Destroying a second time has to be harmless, since the native block has already been
    // released.
    block->DestroyBlock();
}

TEST_F(ScriptRenderers, MeshSettersRespectReadabilityAndLeaveOneSubmesh)
{
    auto* mesh = New<VorlaEngine::Mesh>();
    VorlaEngine::Mesh::Construct(mesh);
    auto* nativeMesh = static_cast<Mesh*>(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(mesh)));
    ASSERT_NE(nativeMesh, nullptr);
    made.push_back(nativeMesh);
    // Objects made at run time get negative instance IDs.
    EXPECT_LT(nativeMesh->GetInstanceID(), 0);

    mesh->set_vertices(Vertices(3));
    EXPECT_EQ(nativeMesh->GetVertexCount(), 3u);
    // Null is accepted as an empty vertex array and brings the count from 3 to 0. The three
    // vertices are set again because the triangles below index them.
    mesh->set_vertices(nullptr);
    EXPECT_EQ(nativeMesh->GetVertexCount(), 0u);
    mesh->set_vertices(Vertices(3));
    Managed::ArrayOf<int32_t>* triangles =
        reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::GetCorlib().int32, 3));
    for (int32_t i = 0; i < 3; ++i)
    {
        (*triangles)[i] = i;
    }
    mesh->set_triangles(triangles);
    // Setting triangles on the whole mesh leaves exactly one submesh.
    EXPECT_EQ(nativeMesh->GetSubMeshCount(), 1u);

    nativeMesh->SetName("Locked");
    // With readability off, the setter reports an error rather than raising, and leaves the data
    // alone. Five vertices are offered to a mesh of three so that a write that slipped through
    // would show in the count.
    nativeMesh->SetIsReadable(false);
    const std::string reports = CaptureReports([&] { mesh->set_vertices(Vertices(5)); });
    EXPECT_NE(reports.find("Not allowed to access vertices on mesh 'Locked'"), std::string::npos) << reports;
    EXPECT_EQ(nativeMesh->GetVertexCount(), 3u);
}

TEST_F(ScriptRenderers, SpritesFromCodeAndTheirAtlasQuestions)
{
    std::string reports = CaptureReports(
        [&]
        {
            // A missing texture gives a null sprite, and quietly: the captured reports must stay
            // empty.
            EXPECT_EQ(VorlaEngine::Sprite::Create(nullptr, {0.0f, 0.0f, 4.0f, 4.0f}, {0.5f, 0.5f}, 100.0f, 0,
                                                  VorlaEngine::SpriteMeshType::FullRect),
                      nullptr);
        });
    EXPECT_EQ(reports, "");

    VorlaEngine::Rect rect(0.0f, 0.0f, 16.0f, 16.0f);
    VorlaEngine::Vector2 pivot(0.5f, 0.5f);
    VorlaEngine::Vector4 border(4.0f, 2.0f, 6.0f, 8.0f);
    // The internal call takes its structs by address, so rect, pivot and border have to be locals
    // that outlive the call.
    VorlaEngine::Sprite* sprite = VorlaEngine::Sprite::INTERNAL_CALL_Create(
        Wrap<VorlaEngine::Texture2D>(texture), &rect, &pivot, 32.0f, 0, VorlaEngine::SpriteMeshType::FullRect, &border);
    ASSERT_NE(sprite, nullptr);
    made.push_back(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(sprite)));
    const VorlaEngine::Vector2 minSize = VorlaEngine::Sprites::DataUtility::GetMinSize(sprite);
    // The minimum size is what the borders take up: left plus right is 4 + 6 = 10, bottom plus top
    // is 2 + 8 = 10. It is in pixels, not divided by the 32 pixels per unit.
    EXPECT_EQ(minSize.x, 10.0f);
    EXPECT_EQ(minSize.y, 10.0f);
    EXPECT_EQ(sprite->get_pixelsPerUnit(), 32.0f);
    EXPECT_EQ(sprite->get_rect().width(), 16.0f);
    EXPECT_EQ(sprite->get_border().w, 8.0f);
    EXPECT_EQ(ResolveLiveOrNull(reinterpret_cast<ScriptingObjectPtr>(sprite->get_texture())), texture);
    EXPECT_EQ(RaisedBy([] { VorlaEngine::Sprites::DataUtility::GetOuterUV(nullptr); }),
              "System.NullReferenceException: ");
}

TEST(ScriptBoneWeights, EqualityAllowsAToleranceThatEqualsDoesNot)
{
    VorlaEngine::BoneWeight a;
    a.m_Weight0 = 0.5f;
    a.m_BoneIndex1 = 3;
    VorlaEngine::BoneWeight near = a;
    // A difference of 1e-6 in one weight is within the tolerance of the operator, while Equals
    // compares the exact values.
    near.m_Weight2 += 1e-6f;
    EXPECT_TRUE(a == near);
    EXPECT_FALSE(a.Equals(Managed::Box(Managed::ClassOf<VorlaEngine::BoneWeight>(), &near)));

    VorlaEngine::BoneWeight nan = a;
    // NaN splits the two comparisons the other way: the operator follows floating-point rules,
    // where NaN differs from itself, but Equals treats two NaNs as equal. Equal objects must share
    // a hash code, so that is checked as well.
    nan.m_Weight2 = std::numeric_limits<float>::quiet_NaN();
    VorlaEngine::BoneWeight nanToo = nan;
    EXPECT_FALSE(nan == nanToo);
    EXPECT_TRUE(nan != nanToo);
    EXPECT_TRUE(nan.Equals(Managed::Box(Managed::ClassOf<VorlaEngine::BoneWeight>(), &nanToo)));
    EXPECT_EQ(nan.GetHashCode(), nanToo.GetHashCode());

    VorlaEngine::BoneWeight other = a;
    // Bone indices get no tolerance; being off by one makes the weights unequal.
    other.m_BoneIndex1 = 4;
    EXPECT_FALSE(a == other);
    EXPECT_FALSE(a.Equals(nullptr));
}

namespace
{
// Weak handles, so that the test can free what a conservative collection kept.
__attribute__((noinline)) std::vector<Managed::GCHandle> DropBlocks(int count)
{
    std::vector<Managed::GCHandle> handles;
    for (int i = 0; i < count; ++i)
    {
        auto* block = New<VorlaEngine::MaterialPropertyBlock>();
        VorlaEngine::MaterialPropertyBlock::Construct(block);
        // A weak handle does not keep its block alive. It reads as null once the block is
        // collected, which is how the test counts.
        handles.push_back(Managed::NewHandle(reinterpret_cast<Managed::Object*>(block), Managed::HandleKind::kWeak));
    }
    return handles;
}

// Kept out of line so that its frame lies over the stack DropBlocks has just left. Zeroing 32 KB
// there removes old block addresses that a conservative stack scan would take for live references.
__attribute__((noinline)) void ClearBlockTestStack()
{
    volatile char scratch[32768];
    std::memset(const_cast<char*>(scratch), 0, sizeof(scratch));
}
} // namespace

TEST(HandleCollection, ADroppedBlockIsFreedByAFullCollection)
{
    constexpr int kCount = 32;
    // The order matters: the blocks are made in a frame that has ended, the stack is cleared, and
    // only then does the collection run.
    const std::vector<Managed::GCHandle> handles = DropBlocks(kCount);
    ClearBlockTestStack();
    Managed::CollectGarbage();
    int collected = 0;
    for (Managed::GCHandle handle : handles)
    {
        if (auto* kept = reinterpret_cast<VorlaEngine::MaterialPropertyBlock*>(Managed::GetHandleTarget(handle)))
        {
            // A block the collector kept still owns its native part, so it is released by hand to
            // keep it out of the leak check.
            kept->DestroyBlock();
        }
        else
        {
            ++collected;
        }
        Managed::FreeHandle(handle);
    }
    // A conservative collector may keep a stray few; most must go, and the leak check sees the rest.
    EXPECT_GE(collected, kCount / 2);
}
