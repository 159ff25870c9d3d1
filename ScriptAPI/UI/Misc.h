#pragma once

// VorlaEngine.UI.Misc: the toolkit's destroy helpers. On the device DestroyImmediate defers to the
// end of the frame, as Destroy does.
namespace VorlaEngine
{
class Object;
}

namespace VorlaEngine::UI
{
struct Misc
{
    static void Destroy(Object* obj);
    static void DestroyImmediate(Object* obj);
};
} // namespace VorlaEngine::UI
