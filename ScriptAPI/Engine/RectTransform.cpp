/*
 * Implements the script-side RectTransform on top of engine-held layout values. Anchors, anchored
 * position, size delta, pivot and rect are fetched or stored through internal calls, and the
 * offsets, edge insets, sizes and corners are computed from them here. A property accessor hands
 * the address of a local to its INTERNAL_ partner, which calls through a site bound to a signature
 * string. These methods keep no copy of the values, so the order of reads and writes inside a
 * setter matters. The one piece of shared state is the static delegate chain, and the initializers
 * at the end register the enums, the delegate and the class.
 */
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/Transform.h"

namespace VorlaEngine
{
// One chain for all rect transforms, null while nobody has subscribed. The class registration
// below publishes this very variable as the managed static field.
RectTransform::ReapplyDrivenProperties* RectTransform::reapplyDrivenProperties = nullptr;

namespace
{
using Managed::InternalCallSite;

// Each string names the managed method to bind, and the function type given to Get further down
// has to agree with it. Being constinit, the sites are set up before any dynamic initializer runs.
constinit InternalCallSite s_GetRect("VorlaEngine.RectTransform::INTERNAL_get_rect(VorlaEngine.Rect&)");
constinit InternalCallSite s_GetAnchorMin("VorlaEngine.RectTransform::INTERNAL_get_anchorMin(VorlaEngine.Vector2&)");
constinit InternalCallSite s_SetAnchorMin("VorlaEngine.RectTransform::INTERNAL_set_anchorMin(VorlaEngine.Vector2&)");
constinit InternalCallSite s_GetAnchorMax("VorlaEngine.RectTransform::INTERNAL_get_anchorMax(VorlaEngine.Vector2&)");
constinit InternalCallSite s_SetAnchorMax("VorlaEngine.RectTransform::INTERNAL_set_anchorMax(VorlaEngine.Vector2&)");
constinit InternalCallSite
    s_GetAnchoredPosition("VorlaEngine.RectTransform::INTERNAL_get_anchoredPosition(VorlaEngine.Vector2&)");
constinit InternalCallSite
    s_SetAnchoredPosition("VorlaEngine.RectTransform::INTERNAL_set_anchoredPosition(VorlaEngine.Vector2&)");
constinit InternalCallSite s_GetSizeDelta("VorlaEngine.RectTransform::INTERNAL_get_sizeDelta(VorlaEngine.Vector2&)");
constinit InternalCallSite s_SetSizeDelta("VorlaEngine.RectTransform::INTERNAL_set_sizeDelta(VorlaEngine.Vector2&)");
constinit InternalCallSite s_GetPivot("VorlaEngine.RectTransform::INTERNAL_get_pivot(VorlaEngine.Vector2&)");
constinit InternalCallSite s_SetPivot("VorlaEngine.RectTransform::INTERNAL_set_pivot(VorlaEngine.Vector2&)");

// Multiplies component by component, which turns a pivot fraction into a distance: size (100, 40)
// with pivot (0.5, 0) gives (50, 0).
Vector2 Scale(const Vector2& a, const Vector2& b)
{
    return {a.x * b.x, a.y * b.y};
}

// Returns a reference so that callers can change one component in place and leave the other alone.
// Any axis other than 0 means y.
float& AxisValue(Vector2& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

// The cast is unchecked and relies on both operands having been ReapplyDrivenProperties delegates;
// null stays null.
RectTransform::ReapplyDrivenProperties* AsReapply(Managed::Delegate* combined)
{
    return static_cast<RectTransform::ReapplyDrivenProperties*>(combined);
}

// The local corners, or false with the error logged when the array cannot hold them.
bool WriteLocalCorners(RectTransform& rect, Managed::ArrayOf<Vector3>* corners, const char* error)
{
    // Tested before anything is written, so a rejected array keeps its contents. A longer array is
    // accepted and its elements from index 4 on are left alone.
    if (corners == nullptr || corners->Length() < 4)
    {
        Debug::LogError(Managed::NewString(error));
        return false;
    }
    // The rect is read once so that all four corners come from the same state. They go round from
    // the minimum corner: x -50, y -20, width 100, height 40 gives (-50, -20), (-50, 20), (50,
    // 20), (50, -20), all with z 0.
    const Rect r = rect.get_rect();
    const float x = r.m_XMin;
    const float y = r.m_YMin;
    (*corners)[0] = Vector3(x, y, 0.0f);
    (*corners)[1] = Vector3(x, y + r.m_Height, 0.0f);
    (*corners)[2] = Vector3(x + r.m_Width, y + r.m_Height, 0.0f);
    (*corners)[3] = Vector3(x + r.m_Width, y, 0.0f);
    return true;
}
} // namespace

void RectTransform::add_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    // The result must be stored back, because combining yields a chain instead of changing the one
    // in the field.
    reapplyDrivenProperties = AsReapply(Managed::CombineDelegates(reapplyDrivenProperties, value));
}

void RectTransform::remove_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    // By the usual delegate rules, taking out the last handler leaves null, which is the case
    // SendReapplyDrivenProperties tests for.
    reapplyDrivenProperties = AsReapply(Managed::RemoveDelegate(reapplyDrivenProperties, value));
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    if (reapplyDrivenProperties != nullptr)
    {
        // A reference argument is passed as the object pointer itself, not as the address of a
        // variable. The count has to match the delegate's single parameter.
        void* args[] = {driven};
        Managed::InvokeDelegate(reapplyDrivenProperties, args, 1);
    }
}

// Defines a getter and setter pair that adapts by-value properties to the by-address internal
// calls. The setter takes a copy, so the engine sees the address of that copy and not of the
// caller's variable.
#define RECT_VALUE(name, site)                                                                                         \
    Vector2 RectTransform::get_##name()                                                                                \
    {                                                                                                                  \
        Vector2 value;                                                                                                 \
        INTERNAL_get_##name(&value);                                                                                   \
        return value;                                                                                                  \
    }                                                                                                                  \
    void RectTransform::set_##name(Vector2 value)                                                                      \
    {                                                                                                                  \
        INTERNAL_set_##name(&value);                                                                                   \
    }

// Each name here needs a RECT_CALLS line with the same name below, since that is where the
// INTERNAL_ functions these bodies call are defined.
RECT_VALUE(anchorMin, s_AnchorMin)
RECT_VALUE(anchorMax, s_AnchorMax)
RECT_VALUE(anchoredPosition, s_AnchoredPosition)
RECT_VALUE(sizeDelta, s_SizeDelta)
RECT_VALUE(pivot, s_Pivot)
#undef RECT_VALUE

Rect RectTransform::get_rect()
{
    // The rect can only be read, so it stands outside the macro, which would also define a setter.
    Rect value;
    INTERNAL_get_rect(&value);
    return value;
}

// The minimum corner relative to the anchors: the pivot point less the part of the size that lies
// before it. With position 10, size delta 100 and pivot 0.5 on x, this is 10 - 50 = -40.
Vector2 RectTransform::get_offsetMin()
{
    return get_anchoredPosition() - Scale(get_sizeDelta(), get_pivot());
}

// Moves the minimum corner and leaves offsetMax where it was. Taking x from -40 to -20 with
// position 10, size 100 and pivot 0.5 gives d = 20, size 80 and position 20; the maximum is 20 +
// 40 = 60, as it was before at 10 + 50.
void RectTransform::set_offsetMin(Vector2 value)
{
    // The difference must be taken before the first set, because get_offsetMin reads the size
    // delta and position that are about to change.
    const Vector2 d = value - get_offsetMin();
    set_sizeDelta(get_sizeDelta() - d);
    set_anchoredPosition(get_anchoredPosition() + Scale(d, Vector2(1.0f, 1.0f) - get_pivot()));
}

// The maximum corner relative to the anchors, using the part of the size that lies beyond the
// pivot: position 10, size delta 100 and pivot 0.5 give 10 + 50 = 60.
Vector2 RectTransform::get_offsetMax()
{
    return get_anchoredPosition() + Scale(get_sizeDelta(), Vector2(1.0f, 1.0f) - get_pivot());
}

// The counterpart of set_offsetMin: the size grows by d and the position moves by d times the
// pivot, so the two changes cancel at the minimum corner. Going from 60 to 80 with size 100,
// position 10 and pivot 0.5 gives size 120 and position 20, and the minimum stays at -40.
void RectTransform::set_offsetMax(Vector2 value)
{
    const Vector2 d = value - get_offsetMax();
    set_sizeDelta(get_sizeDelta() + d);
    set_anchoredPosition(get_anchoredPosition() + Scale(d, get_pivot()));
}

// Ties the rect to one parent edge at a fixed distance and size. Only the axis across that edge
// changes; the other components are read and written back as they were.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    const int32_t axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    // Right and Top lie at anchor 1 of their axis, Left and Bottom at anchor 0.
    const bool end = edge == Edge::Right || edge == Edge::Top;
    const float anchor = end ? 1.0f : 0.0f;

    // Both anchors get the same value, so the span between them on this axis is zero and the
    // parent's size no longer contributes to the rect's size.
    Vector2 anchorMin = get_anchorMin();
    AxisValue(anchorMin, axis) = anchor;
    set_anchorMin(anchorMin);
    Vector2 anchorMax = get_anchorMax();
    AxisValue(anchorMax, axis) = anchor;
    set_anchorMax(anchorMax);

    // With the anchors together, the size delta on this axis is the size itself.
    Vector2 sizeDelta = get_sizeDelta();
    AxisValue(sizeDelta, axis) = size;
    set_sizeDelta(sizeDelta);

    // The position refers to the pivot, so the part of the size between pivot and edge is added to
    // the inset. For inset 10, size 100 and pivot 0.25, Left gives 10 + 25 = 35, and Right gives
    // -10 - 75 = -85, which puts the right side at -10.
    Vector2 pivot = get_pivot();
    Vector2 position = get_anchoredPosition();
    AxisValue(position, axis) =
        end ? -inset - (1.0f - AxisValue(pivot, axis)) * size : inset + size * AxisValue(pivot, axis);
    set_anchoredPosition(position);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    // Every value other than 1 is treated as the horizontal axis.
    const int32_t i = int32_t(axis) == 1 ? 1 : 0;
    Vector2 parent = GetParentSize();
    Vector2 anchorMin = get_anchorMin();
    Vector2 anchorMax = get_anchorMax();
    Vector2 sizeDelta = get_sizeDelta();
    // The size is the anchor span times the parent size plus the size delta, solved here for the
    // delta. With a parent of 400 and anchors 0.25 and 0.75, a size of 300 gives 300 - 200 = 100,
    // and a size of 150 gives -50.
    AxisValue(sizeDelta, i) = size - AxisValue(parent, i) * (AxisValue(anchorMax, i) - AxisValue(anchorMin, i));
    set_sizeDelta(sizeDelta);
}

Vector2 RectTransform::GetParentSize()
{
    Transform* parent = get_parent();
    // A missing parent or a plain Transform counts as size zero, so SetSizeWithCurrentAnchors then
    // stores the requested size as the delta. The type test also has to come before the
    // static_cast below.
    if (parent == nullptr || !Managed::IsInstanceOf(parent->AsObject(), Managed::ClassOf<RectTransform>()))
    {
        return Vector2(0.0f, 0.0f);
    }
    const Rect r = static_cast<RectTransform*>(parent)->get_rect();
    return Vector2(r.m_Width, r.m_Height);
}

void RectTransform::GetLocalCorners(Managed::ArrayOf<Vector3>* corners)
{
    WriteLocalCorners(*this, corners, ScriptTexts::kLocalCornersArrayError);
}

void RectTransform::GetWorldCorners(Managed::ArrayOf<Vector3>* corners)
{
    // The caller's array first receives the local corners and then serves as input for the
    // transform. On failure the error is already logged, so returning is enough.
    if (!WriteLocalCorners(*this, corners, ScriptTexts::kWorldCornersArrayError))
    {
        return;
    }
    // The bound is the corner count, not the array length, so extra elements are not transformed.
    for (int32_t i = 0; i < 4; ++i)
    {
        (*corners)[i] = TransformPoint((*corners)[i]);
    }
}

void RectTransform::INTERNAL_get_rect(Rect* value)
{
    // The instance goes first as an explicit argument, ahead of the parameters listed in the
    // signature string.
    s_GetRect.Get<void(RectTransform*, Rect*)>()(this, value);
}

// Getter and setter calls have the same shape, a pointer to one Vector2; the getter's is filled in
// and the setter's is read. The sites are macro arguments because the pasted name does not produce
// them.
#define RECT_CALLS(name, getSite, setSite)                                                                             \
    void RectTransform::INTERNAL_get_##name(Vector2* value)                                                            \
    {                                                                                                                  \
        getSite.Get<void(RectTransform*, Vector2*)>()(this, value);                                                    \
    }                                                                                                                  \
    void RectTransform::INTERNAL_set_##name(Vector2* value)                                                            \
    {                                                                                                                  \
        setSite.Get<void(RectTransform*, Vector2*)>()(this, value);                                                    \
    }

// All these sites are called with the same function type, so a mismatched pair would still compile
// and would reach the wrong property.
RECT_CALLS(anchorMin, s_GetAnchorMin, s_SetAnchorMin)
RECT_CALLS(anchorMax, s_GetAnchorMax, s_SetAnchorMax)
RECT_CALLS(anchoredPosition, s_GetAnchoredPosition, s_SetAnchoredPosition)
RECT_CALLS(sizeDelta, s_GetSizeDelta, s_SetSizeDelta)
RECT_CALLS(pivot, s_GetPivot, s_SetPivot)
#undef RECT_CALLS

void DrivenRectTransformTracker::Add(Object*, RectTransform*, DrivenTransformProperties) {}

void DrivenRectTransformTracker::Clear() {}

namespace
{
using RT = RectTransform;
constexpr uint32_t kPrivate = Managed::kMethodPrivate;

Detail::EnumMember<RT::Edge> s_EdgeMembers[] = {
    {"Left", RT::Edge::Left},
    {"Right", RT::Edge::Right},
    {"Top", RT::Edge::Top},
    {"Bottom", RT::Edge::Bottom},
};
Detail::EnumMember<RT::Axis> s_AxisMembers[] = {
    {"Horizontal", RT::Axis::Horizontal},
    {"Vertical", RT::Axis::Vertical},
};
Detail::EnumMember<DrivenTransformProperties> s_DrivenMembers[] = {
    {"None", DrivenTransformProperties::None},
    {"All", DrivenTransformProperties::All},
};

// The slash in the name marks a type nested in RectTransform.
Managed::Class* const s_Edge = Detail::RegisterEnum("VorlaEngine", "RectTransform/Edge", s_EdgeMembers);
Managed::Class* const s_Axis = Detail::RegisterEnum("VorlaEngine", "RectTransform/Axis", s_AxisMembers);
Managed::Class* const s_Driven = Detail::RegisterEnum("VorlaEngine", "DrivenTransformProperties", s_DrivenMembers);

// The parameter type is given as the address of RectTransform's class holder, not its value,
// because that class is registered only afterwards. The result is also stored in the delegate's
// own holder, where lookups by C++ type find it.
Managed::Class* const s_ReapplyDelegate = Managed::ClassHolder<RT::ReapplyDrivenProperties>::klass =
    Managed::RegisterDelegate(kEngineImage, "VorlaEngine", "RectTransform/ReapplyDrivenProperties",
                              {&Managed::ClassHolder<RT>::klass});

// Stays after the delegate, since the static field registered here is of that delegate type and
// initializers in a file run in order of definition.
Managed::Class* const s_RectTransform =
    Managed::ClassBuilder<RT>(kEngineImage, "VorlaEngine", "RectTransform")
        .Parent<Transform>()
        .StaticField<RT::ReapplyDrivenProperties*>("reapplyDrivenProperties", &RT::reapplyDrivenProperties,
                                                   Managed::kFieldPrivate)
        .Method<&RT::add_reapplyDrivenProperties>("add_reapplyDrivenProperties")
        .Method<&RT::remove_reapplyDrivenProperties>("remove_reapplyDrivenProperties")
        .Method<&RT::SendReapplyDrivenProperties>("SendReapplyDrivenProperties", kPrivate)
        .Method<&RT::get_rect>("get_rect")
        .Method<&RT::get_anchorMin>("get_anchorMin")
        .Method<&RT::set_anchorMin>("set_anchorMin")
        .Method<&RT::get_anchorMax>("get_anchorMax")
        .Method<&RT::set_anchorMax>("set_anchorMax")
        .Method<&RT::get_anchoredPosition>("get_anchoredPosition")
        .Method<&RT::set_anchoredPosition>("set_anchoredPosition")
        .Method<&RT::get_sizeDelta>("get_sizeDelta")
        .Method<&RT::set_sizeDelta>("set_sizeDelta")
        .Method<&RT::get_pivot>("get_pivot")
        .Method<&RT::set_pivot>("set_pivot")
        .Method<&RT::get_offsetMin>("get_offsetMin")
        .Method<&RT::set_offsetMin>("set_offsetMin")
        .Method<&RT::get_offsetMax>("get_offsetMax")
        .Method<&RT::set_offsetMax>("set_offsetMax")
        .Method<&RT::SetInsetAndSizeFromParentEdge>("SetInsetAndSizeFromParentEdge")
        .Method<&RT::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors")
        .Method<&RT::GetParentSize>("GetParentSize", kPrivate)
        .Method<&RT::GetLocalCorners>("GetLocalCorners")
        .Method<&RT::GetWorldCorners>("GetWorldCorners")
        .Method<&RT::INTERNAL_get_rect>("INTERNAL_get_rect", kPrivate)
        .Method<&RT::INTERNAL_get_anchorMin>("INTERNAL_get_anchorMin", kPrivate)
        .Method<&RT::INTERNAL_set_anchorMin>("INTERNAL_set_anchorMin", kPrivate)
        .Method<&RT::INTERNAL_get_anchorMax>("INTERNAL_get_anchorMax", kPrivate)
        .Method<&RT::INTERNAL_set_anchorMax>("INTERNAL_set_anchorMax", kPrivate)
        .Method<&RT::INTERNAL_get_anchoredPosition>("INTERNAL_get_anchoredPosition", kPrivate)
        .Method<&RT::INTERNAL_set_anchoredPosition>("INTERNAL_set_anchoredPosition", kPrivate)
        .Method<&RT::INTERNAL_get_sizeDelta>("INTERNAL_get_sizeDelta", kPrivate)
        .Method<&RT::INTERNAL_set_sizeDelta>("INTERNAL_set_sizeDelta", kPrivate)
        .Method<&RT::INTERNAL_get_pivot>("INTERNAL_get_pivot", kPrivate)
        .Method<&RT::INTERNAL_set_pivot>("INTERNAL_set_pivot", kPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
