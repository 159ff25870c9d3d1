// The canvas module's registration: its classes replace the class table's stand-ins.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace UI
{
void RegisterCanvasClasses()
{
    // Each entry hands the class table a factory, the instance size and the initialise and
    // clean-up hooks; the slot between the two hooks stays empty for all three classes.
    RegisterClassImplementation(CanvasRenderer::kClassID,
                                ClassImplementation{&ProduceObject<CanvasRenderer>, int32_t(sizeof(CanvasRenderer)),
                                                    &CanvasRenderer::InitializeClass, nullptr,
                                                    &CanvasRenderer::CleanupClass});
    RegisterClassImplementation(Canvas::kClassID,
                                ClassImplementation{&ProduceObject<Canvas>, int32_t(sizeof(Canvas)),
                                                    &Canvas::InitializeClass, nullptr, &Canvas::CleanupClass});
    RegisterClassImplementation(
        CanvasGroup::kClassID, ClassImplementation{&ProduceObject<CanvasGroup>, int32_t(sizeof(CanvasGroup)),
                                                   &CanvasGroup::InitializeClass, nullptr, &CanvasGroup::CleanupClass});
}
} // namespace UI

namespace
{
// Exists for its initialiser: the lambda runs during static initialisation, so the classes
// register without a call from elsewhere. The returned true merely gives the constant a value.
const bool g_CanvasClassesProvided = []
{
    UI::RegisterCanvasClasses();
    // The same function also goes into the module's entry, so registration can be run through the
    // module table as well.
    GetEngineModuleEntry(kEngineModuleUICanvas).registerClasses = &UI::RegisterCanvasClasses;
    return true;
}();
} // namespace
