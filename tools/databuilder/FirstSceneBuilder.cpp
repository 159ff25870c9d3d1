/*
 * Makes a camera and a textured sprite as live objects and pairs each stored object with its local
 * id. MakeFirstSceneContent works upwards from the assets: texels fill a texture, the sprite is
 * cut from the texture, and the sprite's renderer names the sprite and the default material by
 * instance id. The content takes hold of each object before the next one is made, so after a false
 * return its destructor frees what exists so far. The lists of objects to store are filled last,
 * once every check has passed.
 */
#include "tools/databuilder/FirstSceneBuilder.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace
{
// Local ids of the scene's objects in "mainData" (above the managers) and of its assets in
// "sharedassets0.assets" (above the PreloadData).
constexpr int64_t kCameraObjectLocalID = 100;
// The managers of slots 0 to 17 take local ids 1 to 18 in the same file, so ids from 100 cannot
// meet theirs.
constexpr int64_t kCameraTransformLocalID = 101;
constexpr int64_t kCameraLocalID = 102;
constexpr int64_t kSpriteObjectLocalID = 110;
constexpr int64_t kSpriteTransformLocalID = 111;
constexpr int64_t kSpriteRendererLocalID = 112;
constexpr int64_t kTextureLocalID = 2;
constexpr int64_t kSpriteLocalID = 3;

// Point filtering, clamped at the edges.
constexpr int32_t kFilterPoint = 0;
constexpr int32_t kWrapClamp = 1;

// The quadrants, in texture rows counted from the bottom: the top-left quarter red, the top-right
// green, the bottom-left blue, the bottom-right white.
ColorRGBA32 FirstSceneTexel(int32_t x, int32_t y)
{
    // With 64 texels a side, half is 32: texel (31, 31) is still bottom-left and blue, (32, 32) is
    // already top-right and green.
    const int32_t half = FirstSceneContent::kTextureSize / 2;
    const bool top = y >= half;
    const bool right = x >= half;
    if (top)
    {
        return right ? ColorRGBA32(0, 255, 0, 255) : ColorRGBA32(255, 0, 0, 255);
    }
    return right ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(0, 0, 255, 255);
}

Texture2D* MakeQuadrantTexture()
{
    auto* texture = dynamic_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    if (texture == nullptr)
    {
        return nullptr;
    }
    const int32_t size = FirstSceneContent::kTextureSize;
    std::vector<ColorRGBA32> texels(size_t(size) * size);
    for (int32_t y = 0; y < size; ++y)
    {
        for (int32_t x = 0; x < size; ++x)
        {
            // Rows follow each other from the bottom, so the first red texel, (0, 32), is element
            // 32 * 64 + 0 = 2048.
            texels[size_t(y) * size + x] = FirstSceneTexel(x, y);
        }
    }
    // No content holds the texture yet, so a failure in either step has to delete it here.
    if (!texture->InitTexture(size, size, int32_t(TextureFormat::RGBA32), 0, 1, 0) ||
        !texture->SetPixels32(0, texels.data(), int32_t(texels.size())))
    {
        DeleteObjectNow(texture);
        return nullptr;
    }
    texture->SetName("FirstSceneQuadrants");
    texture->SetFilterMode(kFilterPoint);
    texture->SetWrapMode(kWrapClamp);
    return texture;
}
} // namespace

FirstSceneContent::~FirstSceneContent()
{
    // A pointer is null when the build stopped before that object was made. The game objects go
    // ahead of the assets because the renderer refers to the sprite.
    for (Vorla::GameObject* object : {camera, sprite})
    {
        if (object != nullptr)
        {
            DestroyObjectChecked(object, false);
        }
    }
    // The sprite refers to the texture, so it goes first.
    for (auto it = assets.rbegin(); it != assets.rend(); ++it)
    {
        DeleteObjectNow(*it);
    }
}

// The classes must be registered first (InitializeDataBuilder). Pass a fresh content: assets are
// appended and the two object pointers overwritten without freeing earlier ones.
bool MakeFirstSceneContent(FirstSceneContent& content)
{
    Texture2D* texture = MakeQuadrantTexture();
    if (texture == nullptr)
    {
        ErrorString("Data builder: the first scene's texture could not be made");
        return false;
    }
    content.assets.push_back(texture);
    auto* sprite = dynamic_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemBaseObject));
    if (sprite == nullptr)
    {
        ErrorString("Data builder: Sprite is not registered");
        return false;
    }
    content.assets.push_back(sprite);
    const float size = float(FirstSceneContent::kTextureSize);
    // At 32 texels per unit the 64-texel rectangle covers 2 x 2 units, and the pivot at half of
    // both sides centres it on the object's position.
    if (!sprite->Initialize(texture, Rectf(0, 0, size, size), Vector2f(0.5f, 0.5f), 0, FullRect, Vector4f(),
                            FirstSceneContent::kPixelsPerUnit))
    {
        return false;
    }
    sprite->SetName("FirstSceneQuadrants");

    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
    // Stored before the checks below, so that an early return leaves the object to the content's
    // destructor.
    content.camera = &cameraObject;
    cameraObject.SetTag(uint16_t(TagManager::kMainCameraTag));
    auto* camera = dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    if (camera == nullptr || cameraObject.GetTransform() == nullptr)
    {
        ErrorString("Data builder: the first scene's camera could not be made");
        return false;
    }
    static_cast<Transform*>(cameraObject.GetTransform())
        ->SetLocalPosition(Vector3f(0.0f, 0.0f, FirstSceneContent::kCameraZ));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(FirstSceneContent::kOrthographicSize);
    camera->SetClearFlags(FirstSceneContent::kClearFlags);
    camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));

    Vorla::GameObject& spriteObject = CreateGameObjectWithComponents("Sprite", "Transform", "SpriteRenderer", nullptr);
    content.sprite = &spriteObject;
    auto* renderer = dynamic_cast<SpriteRenderer*>(spriteObject.FindComponentOfExactClass(SpriteRenderer::kClassID));
    // An id of 0 means the default resource file does not store the material; the check below then
    // stops the build, as the reference could not be written.
    const InstanceID material = DefaultResourceReferenceID(kSpriteDefaultMaterialName);
    if (renderer == nullptr || spriteObject.GetTransform() == nullptr || material == 0)
    {
        ErrorString("Data builder: the first scene's sprite renderer could not be made");
        return false;
    }
    // The link is an instance id, which storing turns into a reference from "mainData" into
    // "sharedassets0.assets".
    renderer->SetSprite(sprite->GetInstanceID());
    // The builder runs without graphics, so the renderer names the default material itself.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(0, PPtr<Material>(material));

    // The entries are borrowed pointers, so the content has to outlive the build that writes them.
    // Transforms and components are listed beside their game objects because each is stored under
    // an id of its own.
    content.scene.sceneObjects = {
        {kCameraObjectLocalID, &cameraObject},
        {kCameraTransformLocalID, cameraObject.GetTransform()},
        {kCameraLocalID, camera},
        {kSpriteObjectLocalID, &spriteObject},
        {kSpriteTransformLocalID, spriteObject.GetTransform()},
        {kSpriteRendererLocalID, renderer},
    };
    content.scene.sharedAssets = {{kTextureLocalID, texture}, {kSpriteLocalID, sprite}};
    return true;
}
