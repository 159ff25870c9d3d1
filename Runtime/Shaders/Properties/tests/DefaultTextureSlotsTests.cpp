/*
 * Checks the life cycle of the default texture slots: none can be had before creation or after
 * destruction, a second creation keeps the slots of the first, and the dimensions 0 to 5 each have
 * one with neutral values. A stub texture that records its users then shows that destroying the
 * slots also takes them off a texture's user list. The slots are shared by the whole process, so
 * the test first destroys what may be left from before and ends with none created.
 */
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"
#include "Runtime/Shaders/Properties/ShaderTextureSource.h"
#include "Runtime/Shaders/Properties/TexEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Only the user list matters here.
class DefaultSlotsTestTexture : public ShaderTextureSource
{
public:
    int32_t GetTextureID() const override { return 9; }

    int32_t GetDimension() const override { return 2; }

    int32_t GetDataWidth() const override { return 1; }

    int32_t GetDataHeight() const override { return 1; }

    float GetTexelSizeX() const override { return 1.0f; }

    float GetTexelSizeY() const override { return 1.0f; }

    float GetUVScaleX() const override { return 1.0f; }

    float GetUVScaleY() const override { return 1.0f; }

    float GetMipBias() const override { return 0.0f; }

    Vector4f GetHDRDecodeValues(ColorSpace) const override { return Vector4f(1.0f, 1.0f, 0.0f, 0.0f); }

    void AddSlotUser(Prismark::TexEnv* slot) override { users.push_back(slot); }

    void RemoveSlotUser(Prismark::TexEnv* slot) override
    {
        // Drops every entry equal to the slot, so a slot that is not in the list leaves it
        // unchanged.
        users.erase(std::remove(users.begin(), users.end(), slot), users.end());
    }

    std::vector<Prismark::TexEnv*> users;
};
} // namespace

TEST(DefaultTextureSlots, OneNeutralSlotPerDimensionWhileCreated)
{
    Prismark::DestroyDefaultTextureSlots();
    EXPECT_EQ(Prismark::GetDefaultTextureSlot(2), nullptr);

    Prismark::CreateDefaultTextureSlots();
    Prismark::TexEnv* first = Prismark::GetDefaultTextureSlot(0);
    // Creating again must be harmless: a pointer handed out earlier, such as `first`, has to stay
    // the current slot.
    Prismark::CreateDefaultTextureSlots();
    EXPECT_EQ(Prismark::GetDefaultTextureSlot(0), first);
    for (int dimension = 0; dimension <= 5; ++dimension)
    {
        SCOPED_TRACE(dimension);
        const Prismark::TexEnv* slot = Prismark::GetDefaultTextureSlot(dimension);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->m_AssignedDimension, dimension);
        EXPECT_EQ(slot->m_DeclaredDimension, dimension);
        EXPECT_EQ(slot->m_TextureID, 0);
        EXPECT_EQ(slot->m_Texture, nullptr);
        EXPECT_EQ(slot->m_OwnerSheet, nullptr);
        EXPECT_EQ(slot->m_STVector, nullptr);
        EXPECT_EQ(slot->m_UVScale[0], 1.0f);
        EXPECT_EQ(slot->m_UVScale[1], 1.0f);
        EXPECT_EQ(slot->m_MipBias, 0.0f);
        EXPECT_EQ(slot->m_Scale[0], 1.0f);
        EXPECT_EQ(slot->m_Scale[1], 1.0f);
        EXPECT_EQ(slot->m_Offset[0], 0.0f);
        EXPECT_EQ(slot->m_Offset[1], 0.0f);
        EXPECT_EQ(slot->m_DefaultTextureNameID, -1);
    }
    // -1 and 6 lie just outside the range 0 to 5 and give null instead of an index past the slots.
    EXPECT_EQ(Prismark::GetDefaultTextureSlot(-1), nullptr);
    EXPECT_EQ(Prismark::GetDefaultTextureSlot(6), nullptr);

    DefaultSlotsTestTexture texture;
    // Binding enters the slot in the texture's user list; if destruction left it there, the
    // texture would keep a pointer to a slot that is gone.
    Prismark::GetDefaultTextureSlot(2)->SetTexture(9, 2, &texture, nullptr);
    ASSERT_EQ(texture.users.size(), 1u);
    Prismark::DestroyDefaultTextureSlots();
    EXPECT_TRUE(texture.users.empty());
    EXPECT_EQ(Prismark::GetDefaultTextureSlot(0), nullptr);
}
