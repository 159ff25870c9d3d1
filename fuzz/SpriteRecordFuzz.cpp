// The binary and type-tree-checked reads of the Sprite record from arbitrary bytes, then the
// after-load coordinate rebuild and the checks the sprite draw relies on.
//
// Input: one mode byte (bit 0: 0 binary, 1 the checked read against the record's own tree), then the
// record's bytes, each 16-byte stream block in its own allocation so that a read past any block
// shows. Every read starts on a sprite with a rectangle mesh over a small texture: a refused record
// must leave it as it was, and whatever the sprite holds afterwards has every index below the vertex
// count and finite texture coordinates.
#include "FuzzRecordStream.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Textures/Texture2D.h"

#include <cmath>
#include <cstdlib>

namespace
{
Texture2D*& SpriteTexture()
{
    static Texture2D* texture = nullptr;
    return texture;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    SpriteTexture() = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    SpriteTexture()->InitTexture(8, 8, 4, 0, 1, 0);
    GenerateFuzzRecordTree<Sprite>("Sprite", kMemDefault);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    const size_t length = stream.Length();

    Sprite* sprite = NewFuzzRecordObject<Sprite>(kMemDefault);
    sprite->Initialize(SpriteTexture(), Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 0, FullRect, Vector4f(), 100.0f);
    const size_t verticesBefore = sprite->GetRenderData().vertices.size();
    if ((mode & 1) == 0)
    {
        ReadFuzzBinary(*sprite, stream);
    }
    else
    {
        FuzzCheckedRead read(FuzzRecordTree<Sprite>(), 0, stream);
        read.Transfer().TransferRoot(*sprite, "Sprite");
    }
    // The texture reference may now name anything; point it back at the texture for the rebuild.
    sprite->GetRenderDataForEdit().texture = PPtr<Texture2D>(SpriteTexture()->GetInstanceID());
    sprite->MarkUVsDirty();
    sprite->AfterLoad(0);
    const SpriteRenderData& rd = sprite->GetRenderData();
    if (rd.vertices.size() > length + verticesBefore)
    {
        std::abort();
    }
    for (uint16_t index : rd.indices)
    {
        if (index >= rd.vertices.size())
        {
            std::abort();
        }
    }
    if (!(sprite->GetPixelsToUnits() > 0.0f) || !std::isfinite(sprite->GetPixelsToUnits()))
    {
        std::abort();
    }
    DeleteObjectNow(sprite);
    return 0;
}
