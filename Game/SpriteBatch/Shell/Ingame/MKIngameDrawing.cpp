// The small helpers the play session's drawing and teardown share: a zap zone's beam rectangle and
// the removal of the fluid walls. The draw-order comparison is LevelObject::CompareDrawOrder, used
// through MKIngame::SortByDrawOrder.
#include "Game/SpriteBatch/Shell/Ingame/MKIngameDrawing.h"

#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/DrawingNames.h"
#include "Game/SpriteBatch/Drawing/SpriteBatch.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/ZapZone.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"

#include <cmath>
#include <set>
#include <string>

namespace Game
{
namespace SessionDrawing
{
namespace
{
// Filled on the first failed lookup and then shared by every object that misses, until
// ResetPlaceholderReports clears it.
VorlaEngine::Texture2D* s_Placeholder = nullptr;
std::set<int32_t> s_ReportedIds;
} // namespace

VorlaEngine::Texture2D* ObjectTexture(const LevelObject* obj)
{
    // With no current level the Debug style stands in, so the lookup still has a style to ask for.
    const LevelStyle style = MKIngame::LevelCurrent != nullptr ? MKIngame::LevelCurrent->LevelStyle : LevelStyle::Debug;
    if (VorlaEngine::Texture2D* tex = MKMain::GetTexture(style, obj->TextureID))
    {
        return tex;
    }
    // insert yields true only for an id not yet in the set, so a texture that is missing on every
    // frame is logged once.
    if (s_ReportedIds.insert(obj->TextureID).second)
    {
        const std::string text = "play session: texture " + std::to_string(obj->TextureID) +
                                 " is missing from the level's style and the shared set; its objects draw a "
                                 "placeholder";
        VorlaEngine::Debug::LogWarning(Managed::NewString(text));
    }
    if (s_Placeholder == nullptr)
    {
        s_Placeholder = SpriteBatch::RegisterTexture(nullptr, Managed::InternString(DrawingNames::kPlaceholderTexture));
    }
    return s_Placeholder;
}

void ResetPlaceholderReports()
{
    // Dropping the pointer along with the ids makes the next miss register the placeholder again
    // instead of returning the old one.
    s_Placeholder = nullptr;
    s_ReportedIds.clear();
}

VorlaEngine::Vector2 OffsetPosition(const LevelObject* obj)
{
    return obj->position + obj->InitOffsetDir * obj->InitOffsetAmount;
}

VorlaEngine::Vector2 SnappedPosition(LevelObject* obj)
{
    // trunc rounds toward zero: 10.7 becomes 10 and -10.7 becomes -10. The offset is added
    // afterwards, so the result can have a fraction again while screenPosition stays whole.
    obj->screenPosition = VorlaEngine::Vector2(std::trunc(obj->position.x), std::trunc(obj->position.y));
    return obj->screenPosition + obj->InitOffsetDir * obj->InitOffsetAmount;
}

VorlaEngine::Color WithAlpha(const VorlaEngine::Color& c, float a)
{
    return VorlaEngine::Color(c.r, c.g, c.b, a);
}

VorlaEngine::Rect AnimationFrameOf(const LevelObject* obj)
{
    const auto* animation = reinterpret_cast<const Animation*>(obj->AnimationCurrent);
    return animation != nullptr ? animation->animationFrame : SpriteBatch::kNullRect;
}

bool IsKind(const LevelObject* obj, LevelObjectKind kind)
{
    return obj->Kind == kind;
}
} // namespace SessionDrawing

VorlaEngine::Rect ZapZone::get_DrawRect()
{
    // Starting again from BoundingRect on each call keeps the widening below from building up in
    // drawRect.
    drawRect = BoundingRect;
    // A zone without its zapper keeps the plain rectangle rather than reading through a null parent.
    if (Parent == nullptr)
    {
        return drawRect;
    }
    // The start moves back by half of what the size gains, so the centre stays put: a YMin of 100
    // and height of 32 become 84 and 64. A zapper with no horizontal direction gets the same
    // growth in x.
    if (Parent->Direction.x != 0.0f)
    {
        drawRect.m_YMin -= 16.0f;
        drawRect.m_Height += 32.0f;
    }
    else
    {
        drawRect.m_XMin -= 16.0f;
        drawRect.m_Width += 32.0f;
    }
    return drawRect;
}

} // namespace Game
