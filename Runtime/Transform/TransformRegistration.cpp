// Puts the real Transform and RectTransform in place of the class table's stand-ins and answers
// the game objects' hierarchy questions.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

// Answers hierarchy questions from the Transform behind a component. The casts are unchecked, so
// only components that really are transforms may be passed in.
class TransformHierarchyHooks final : public Vorla::GameObjectHooks
{
public:
    Vorla::Component* GetParentTransform(Vorla::Component& transform) override
    {
        return static_cast<Transform&>(transform).GetParent();
    }

    size_t GetChildCount(Vorla::Component& transform) override
    {
        return static_cast<Transform&>(transform).GetChildCount();
    }

    Vorla::Component* GetChildTransform(Vorla::Component& transform, size_t index) override
    {
        return static_cast<Transform&>(transform).GetChild(index);
    }

    // Destruction detaches a transform before its hierarchy goes; one that stays (a game object
    // caught mid-activation) becomes a root, so it never points at a destroyed parent.
    void RemoveFromParent(Vorla::Component& component) override
    {
        Transform& transform = static_cast<Transform&>(component);
        if (transform.GetParent() != nullptr)
        {
            transform.RemoveFromParent(true);
            // Written directly, so the link is gone whatever the call above did with it.
            transform.m_Father = nullptr;
        }
    }

    void MergeTransform(Vorla::Component& sourceComponent, Vorla::Component& destinationComponent,
                        bool copyLocalValues) override
    {
        Transform& source = static_cast<Transform&>(sourceComponent);
        Transform& destination = static_cast<Transform&>(destinationComponent);
        destination.m_SendChanged = source.m_SendChanged;

        if (Transform* parent = source.m_Father)
        {
            source.m_Father = nullptr;
            Transform** entry = parent->FindChild(&source);
            // The destination takes over the source's slot, which keeps the sibling order. If it
            // already has a parent, or is itself that parent, the source is only taken out of the
            // list.
            if (destination.m_Father == nullptr && entry != parent->m_Children.end() && parent != &destination)
            {
                *entry = &destination;
                destination.m_Father = parent;
            }
            else
            {
                parent->RemoveChild(&source);
            }
        }

        for (Transform* child : source.m_Children)
        {
            // The destination never becomes its own parent.
            if (child != &destination && destination.FindChild(child) == destination.m_Children.end())
            {
                child->m_Father = &destination;
                destination.m_Children.push_back(child);
            }
        }
        // Emptied only after the loop, which still walks this list.
        source.m_Children.clear();

        if (copyLocalValues)
        {
            destination.m_LocalPosition = source.m_LocalPosition;
            destination.m_LocalRotation = source.m_LocalRotation;
            destination.m_LocalScale = source.m_LocalScale;
            // The values are stored without the setters, so the change bits are raised by hand,
            // and the scale kind is derived again once the new scale is in place.
            destination.m_PendingChangeMask |= kPositionChanged | kRotationChanged | kScaleChanged;
            destination.UpdateScaleKind();
            if (destination.IsRectTransform())
            {
                // A rect also takes the copied x and y as its anchored position; z is carried by
                // m_LocalPosition alone.
                static_cast<UI::RectTransform&>(destination)
                    .SetAnchoredPosition(Vector2f(source.m_LocalPosition.x, source.m_LocalPosition.y));
            }
        }
    }
};

namespace
{
// The hooks are registered by address, so the object needs static lifetime.
TransformHierarchyHooks g_HierarchyHooks;

void InitializeTransformClass()
{
    Vorla::SetGameObjectHooks(&g_HierarchyHooks);
}

void CleanupTransformClass()
{
    Vorla::SetGameObjectHooks(nullptr);
}

// The bool exists so that the lambda runs during static initialization. Only Transform's entry
// installs and clears the hierarchy hooks; RectTransform's brings its own initializer and no
// cleanup.
const bool g_TransformRegistrationRegistered = []
{
    RegisterClassImplementation(Transform::kClassID,
                                ClassImplementation{&Transform::Produce, int32_t(sizeof(Transform)),
                                                    &InitializeTransformClass, nullptr, &CleanupTransformClass});
    RegisterClassImplementation(UI::RectTransform::kClassID,
                                ClassImplementation{&UI::RectTransform::Produce, int32_t(sizeof(UI::RectTransform)),
                                                    &UI::RectTransform::InitializeClass, nullptr, nullptr});
    return true;
}();
} // namespace
