/*
 * Exercises a text mesh component on a real game object: when it rebuilds, how it feeds a mesh
 * renderer, where its glyphs land and how its record is stored. The fixture builds a font of known
 * metrics at a pixel scale of 0.5, so expected positions can be worked out by hand. Text goes in
 * through the setters, passes through a generator cache shared by the whole process, and comes out
 * as a mesh whose bounds and vertices are read back. Because that cache outlives a single test,
 * set-up and tear-down both flush it, and the counts hold only from that empty start.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/tests/LayoutTestFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
using namespace TextRenderingPrivate;

// A game object with a text mesh over the fixed-metric font; the font's default material is a
// material of its own.
class TextMeshComponent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops generators that earlier tests left in the shared cache, before this test's font
        // exists.
        FlushTextMeshGenerators();
        font = LayoutTest::MakeFixedFont();
        font->GetWritableFields().m_PixelScale = 0.5f;
        material = MakeObject<Material>();
        font->GetWritableFields().m_DefaultMaterial = PPtr<Material>(material->GetInstanceID());
        // Attached as a load attaches it, so no renderer comes along.
        gameObject = &CreateGameObjectWithComponents("Label", "Transform", nullptr);
        text = static_cast<TextMesh*>(Attach(TextMesh::kClassID));
        ASSERT_NE(text, nullptr);
        text->SetFont(font->GetInstanceID());
        // The calls above may already have asked for a generator. Flushing again lets a test read
        // the count as the effect of its own setters.
        FlushTextMeshGenerators();
    }

    void TearDown() override
    {
        // The object goes first and the flush follows, so generators made for its text are dropped
        // too. The font and material are fixture members and outlive this step, as the fixture is
        // destroyed after TearDown.
        DestroyObjectChecked(gameObject, true);
        FlushTextMeshGenerators();
    }

    // The game object sends "OnDidAddComponent" to its components.
    Vorla::Component* Attach(int32_t classID)
    {
        auto* component =
            static_cast<Vorla::Component*>(CreateObjectByClassID(classID, 0, kMemBaseObject, kCreateAndRegister));
        // Both resets come before the attach, so the component is already reset when the game
        // object sends its message.
        component->Reset();
        component->ResetWithContext();
        gameObject->AttachComponent(*component);
        return component;
    }

    MeshRenderer* AddRenderer() { return static_cast<MeshRenderer*>(Attach(MeshRenderer::kClassID)); }

    ObjectPtr<Font> font;
    ObjectPtr<Material> material;
    Vorla::GameObject* gameObject = nullptr;
    TextMesh* text = nullptr;
};

TEST_F(TextMeshComponent, SettersRebuildOnlyOnAChange)
{
    text->SetText(EngineString("ab"));
    EXPECT_EQ(GetTextMeshGeneratorCount(), 1u);
    FlushTextMeshGenerators();
    text->SetText(EngineString("ab"));
    text->SetColor(ColorRGBA32::FromColorRGBAf(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)));
    // The setter takes byte colours: 0.9999 * 255 = 254.97 becomes 255, the alpha already stored,
    // so this counts as no change.
    text->SetColor(ColorRGBA32::FromColorRGBAf(ColorRGBAf(1.0f, 1.0f, 1.0f, 0.9999f)));
    text->SetCharacterSize(1.0f);
    EXPECT_EQ(GetTextMeshGeneratorCount(), 0u) << "no change, no rebuild";
    text->SetColor(ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(GetTextMeshGeneratorCount(), 1u);
    text->SetFont(0);
    EXPECT_EQ(text->GetFont(), nullptr) << "no font: the default font, which these tests lack";
}

TEST_F(TextMeshComponent, ARendererAddedLaterGetsTheMeshAndTheFontMaterial)
{
    text->SetText(EngineString("ab"));
    MeshRenderer* renderer = AddRenderer();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(gameObject->IsActiveInHierarchy());
    ASSERT_EQ(gameObject->FindComponentOfExactClass(MeshRenderer::kClassID), renderer);
    ASSERT_NE(text->GetMesh(), nullptr);
    EXPECT_EQ(renderer->GetSharedMeshRef().GetInstanceID(), text->GetMesh()->GetInstanceID());
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0), material->GetInstanceID()) << "its empty slot 0 took the font's material";
    ObjectPtr<Material> own = MakeObject<Material>();
    renderer->SetMaterial(0, PPtr<Material>(own->GetInstanceID()));
    // Applies the mesh and material again by hand, now that slot 0 is occupied, to show that just
    // an empty slot is filled.
    text->ApplyToMeshRenderer();
    EXPECT_EQ(renderer->GetMaterial(0), own->GetInstanceID()) << "a material in slot 0 stays";
    renderer->SetMaterialCount(0);
    text->ApplyToMeshRenderer();
    EXPECT_EQ(renderer->GetMaterialCount(), 0) << "a renderer without slots gets none";
}

TEST_F(TextMeshComponent, TheBlockSitsByTheAnchorInObjectUnits)
{
    text->SetText(EngineString("ab\nc"));
    Mesh* mesh = text->GetMesh();
    ASSERT_NE(mesh, nullptr);
    const AABB& bounds = mesh->GetLocalAABB();
    // Two lines of 12 and a width of 20 font pixels at 0.5 units each; y goes up from the origin.
    EXPECT_FLOAT_EQ(bounds.GetMin().x, 0.0f);
    EXPECT_FLOAT_EQ(bounds.GetMax().x, 10.0f);
    EXPECT_FLOAT_EQ(bounds.GetMax().y, 0.0f);
    EXPECT_FLOAT_EQ(bounds.GetMin().y, -12.0f);
}

TEST_F(TextMeshComponent, CentredLinesSitInsideTheBlockOfTheUpperLeftAnchor)
{
    text->SetText(EngineString("ab\nc"));
    // No setter takes the alignment: a stored record brings it, as scenes do. It follows the anchor,
    // after the fields 0, 1, 1 (offset, character size, line spacing), and precedes the tab size 4.
    std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { text->Transfer_BinaryWrite(t); });
    const float marker[] = {1.0f, 1.0f};
    const float tab = 4.0f;
    // A match gives at least 10, so 0 can stand for "not found" in the check after the loop.
    size_t at = 0;
    // Looks for the float pair 1, 1 at i and the tab size at i + 12. The four bytes between hold
    // two 16-bit values, the anchor at i + 8 and the alignment at i + 10. The bound of 16 keeps
    // the furthest compare inside the record.
    for (size_t i = 0; i + 16 <= bytes.size(); ++i)
    {
        if (std::memcmp(&bytes[i], marker, 8) == 0 && std::memcmp(&bytes[i + 12], &tab, 4) == 0)
        {
            at = i + 10;
        }
    }
    ASSERT_NE(at, 0u);
    const int16_t centre = 1;
    std::memcpy(&bytes[at], &centre, 2);
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](BinaryReadTransfer& t) { text->Transfer_BinaryRead(t); });
    // The alignment came in by a read and not by a setter, so the mesh is rebuilt explicitly
    // before it is measured.
    text->RebuildMesh();

    Mesh* mesh = text->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // Twenty vertices are five groups of four. The spans below rely on that order: 0 to 7 are a
    // and b, 12 to 15 are c, and the group between them is left out.
    ASSERT_EQ(mesh->GetVertexCount(), 20u);
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->ExtractPositions(positions.data());
    // Gives the lowest and highest x over an inclusive range of vertices.
    const auto span = [&](uint32_t first, uint32_t last)
    {
        float lo = 1e9f;
        float hi = -1e9f;
        for (uint32_t v = first; v <= last; ++v)
        {
            lo = std::min(lo, positions[v].x);
            hi = std::max(hi, positions[v].x);
        }
        return std::pair<float, float>(lo, hi);
    };
    // 20 font pixels wide at 0.5 units each: the block covers [0, 10] and both lines centre on 5.
    EXPECT_FLOAT_EQ(mesh->GetLocalAABB().GetMin().x, 0.0f);
    EXPECT_FLOAT_EQ(mesh->GetLocalAABB().GetMax().x, 10.0f);
    const auto first = span(0, 7);
    const auto second = span(12, 15);
    EXPECT_FLOAT_EQ((first.first + first.second) / 2.0f, 5.0f);
    EXPECT_FLOAT_EQ((second.first + second.second) / 2.0f, 5.0f);
    // The line of c is 10 font pixels wide in a block of 20, so its pen starts at (20 - 10) / 2 =
    // 5. The glyph begins at pixel 6, which is 3.0 units at 0.5 each.
    EXPECT_FLOAT_EQ(second.first, 3.0f) << "c's glyph starts 1 font pixel after a pen at 5";
}

TEST_F(TextMeshComponent, RecordRoundTrips)
{
    text->SetText(EngineString("stored"));
    text->SetFontSize(14);
    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { text->Transfer_BinaryWrite(t); });
    // The safe read below takes this tree along with the bytes, so the tree has to describe the
    // layout the bytes were written in.
    TypeTree tree;
    GenerateTypeTree(*text, "TextMesh", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    // Each expected piece gives a field's name, type and byte size. The anchor's size of 2 is also
    // what the byte search in the alignment test builds on.
    for (const char* line :
         {" m_Text string ", " m_Anchor SInt16 2 ", " m_Color ColorRGBA 4 ", "  rgba unsigned int 4 "})
    {
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    }
    ObjectPtr<TextMesh> read = MakeObject<TextMesh>();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read->Transfer_SafeRead(t); });
    EXPECT_EQ(read->GetText(), EngineString("stored"));
}
} // namespace
