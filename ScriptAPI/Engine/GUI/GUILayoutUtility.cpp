#include "ScriptAPI/Engine/GUI/GUILayoutUtility.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
void GUILayoutUtility::SelectIDList(int32_t, bool) {}

void GUILayoutUtility::Begin(int32_t) {}

void GUILayoutUtility::Layout() {}

void GUILayoutUtility::LayoutFromEditorWindow() {}

namespace
{
using L = GUILayoutUtility;

Managed::Class* const s_GUILayoutUtility = Managed::ClassBuilder<L>(kEngineImage, "VorlaEngine", "GUILayoutUtility")
                                               .Method<&L::SelectIDList>("SelectIDList")
                                               .Method<&L::Begin>("Begin")
                                               .Method<&L::Layout>("Layout")
                                               .Method<&L::LayoutFromEditorWindow>("LayoutFromEditorWindow")
                                               .Register();
} // namespace
} // namespace VorlaEngine
