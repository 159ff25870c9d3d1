#pragma once

#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class Font;
class GameObject;
class GUIStyle;
class Material;
class MeshRenderer;
class TextMesh;
class Transform;
} // namespace VorlaEngine

namespace Game
{
struct SpriteFont;

// The text half of the drawing layer: a pool of text-mesh objects made at start, switched on by a
// draw and off by the pool's per-frame clear, like the sprite holders. The four lists run in
// parallel, index = text slot.
class DynamicTexter : public VorlaEngine::MonoBehaviour
{
public:
    static DynamicTexter* Instance;

    VorlaEngine::GameObject* TextContainer;
    VorlaEngine::Font* DefaultFont;
    VorlaEngine::Material* FontMaterial;
    int32_t TextPool;
    Managed::List<VorlaEngine::Transform*>* TextTransforms;
    Managed::List<VorlaEngine::TextMesh*>* TextMeshes;
    Managed::List<VorlaEngine::MeshRenderer*>* TextRenderers;
    Managed::List<VorlaEngine::GameObject*>* TextGameObjs;
    int32_t availableText;
    VorlaEngine::GUIStyle* TestStyle;
    // -1 leaves each slot's engine layer as it is.
    int32_t iNextLayer;
    bool bResetLayer;
    // Markup in the next texts is laid out as markup; outside text is drawn with it off.
    bool bRichText;
    bool bResetRichText;
    VorlaEngine::TextMesh* testTextMesh;
    VorlaEngine::Vector3 tempVec3;

    static void Construct(DynamicTexter* self);

    int32_t get_AvailableText() const { return availableText; }

    // Wraps to 0 at the slot count.
    void set_AvailableText(int32_t value);

    void Awake();
    void Start();
    void SetTextLayer(int32_t iLayer, DrawPersistence persistence);
    // With Once the switch holds for the next text only, which then returns to rich text.
    void SetRichText(bool richText, DrawPersistence persistence);
    // Rotation, origin, scale and effects are accepted and not used. A missing font raises the
    // null-reference error before anything is shown.
    void DrawText(SpriteFont* font, Managed::String* str, VorlaEngine::Vector2 pos, VorlaEngine::Color color,
                  float rotation, VorlaEngine::Vector2 origin, float scale, SpriteEffects effects, float layer);
    // Switches every shown slot off, puts it back on layer 0 and starts the next frame at slot 0.
    // Only the slots drawn since the last clear can be shown, so only those are visited: the pool is
    // cleared before every off-screen pass, and most frames use a fraction of it.
    void ClearTextSlots();

private:
    // One past the highest slot drawn since the last clear.
    int32_t m_DrawnSlots;
};
} // namespace Game
