#pragma once

#include <cstdint>

// VorlaEngine.GUILayoutUtility: the automatic-layout calls the OnGUI protocol makes. There is no
// automatic layout yet, so they keep no state and do nothing.
namespace VorlaEngine
{
class GUILayoutUtility
{
public:
    static void SelectIDList(int32_t instanceID, bool isWindow);
    static void Begin(int32_t instanceID);
    static void Layout();
    static void LayoutFromEditorWindow();
};
} // namespace VorlaEngine
