/*
 * Creates and destroys the single global shader state through registered start-up and clean-up
 * callbacks. The state borrows the global keyword state and holds a property sheet that it
 * releases at clean-up. The getters answer none whenever the state does not exist.
 */
#include "Runtime/Shaders/Properties/GlobalShaderState.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"

#include <new>

namespace Prismark
{
namespace
{
GlobalShaderState* g_GlobalShaderState = nullptr;

void CreateGlobalShaderState()
{
    if (g_GlobalShaderState != nullptr)
    {
        return;
    }
    void* memory = VORLA_MALLOC(kMemShader, sizeof(GlobalShaderState));
    GlobalShaderState* state = new (memory) GlobalShaderState();
    state->keywords = &GetGlobalKeywordState();
    state->sheet = PropertySheet::Create();
    // Published last, so the getters never hand out a state without its sheet.
    g_GlobalShaderState = state;
}

void DestroyGlobalShaderState()
{
    GlobalShaderState* state = g_GlobalShaderState;
    if (state == nullptr)
    {
        return;
    }
    // Cleared before the sheet is released, so code that asks for the global sheet during the
    // release gets none.
    g_GlobalShaderState = nullptr;
    PropertySheet::Release(state->sheet);
    // The state was built by placement new, so its destructor is called by hand before the memory
    // is freed.
    state->~GlobalShaderState();
    VORLA_FREE(kMemShader, state);
}

RegisterInitCallbacksOnLoad g_RegisterGlobalShaderState(CreateGlobalShaderState, DestroyGlobalShaderState, 0);
} // namespace

GlobalShaderState* GetGlobalShaderState()
{
    return g_GlobalShaderState;
}

PropertySheet* GetGlobalPropertySheet()
{
    return g_GlobalShaderState != nullptr ? g_GlobalShaderState->sheet : nullptr;
}
} // namespace Prismark
