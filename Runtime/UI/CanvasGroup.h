/*
 * Declares the component that carries alpha, interaction and raycast settings for a UI subtree,
 * where changes to the alpha or the parent-ignoring flag are broadcast and the other two are plain
 * stores.
 */
#pragma once

#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

namespace UI
{
// Multiplies its alpha into every canvas renderer and canvas below it.
class CanvasGroup final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 225;

    // The serialized values as one copyable bundle, so that a read can fill a copy and commit it
    // whole, and Reset can assign a fresh one to get these defaults back.
    struct Fields
    {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
        bool ignoreParentGroups = false;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit CanvasGroup(MemLabelIdentifier label);

    static void InitializeClass();

    static void CleanupClass() {}

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    float GetAlpha() const { return m_Fields.alpha; }

    bool GetInteractable() const { return m_Fields.interactable; }

    bool GetBlocksRaycasts() const { return m_Fields.blocksRaycasts; }

    bool GetIgnoreParentGroups() const { return m_Fields.ignoreParentGroups; }

    void SetAlpha(float alpha);

    // Sends no message, unlike SetAlpha: a caller sees the new value when it next asks for it.
    void SetInteractable(bool value) { m_Fields.interactable = value; }

    void SetBlocksRaycasts(bool value) { m_Fields.blocksRaycasts = value; }

    void SetIgnoreParentGroups(bool value);

    // "OnCanvasGroupChanged" to the game object and all its descendants, while it is active.
    void NotifyGroupChanged();

protected:
    // Protected, so outside code can't delete a group directly or put one on the stack.
    ~CanvasGroup() override = default;

private:
    Fields m_Fields;
};
} // namespace UI
