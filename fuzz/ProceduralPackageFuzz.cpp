// Our procedural package format from arbitrary bytes: pushed to the linker as they are; a package the
// linker takes is then rendered at the smallest size (each graph's "$outputsize" set to 1x1), so
// linking, handle creation and one render of every output run over whatever graphs it holds.
#include "Platform/Procedural/ProceduralKit.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Installed as the context's malloc callback. The second argument is ignored, so a block has plain
// malloc alignment and can go back through std::free.
void* FuzzMalloc(size_t bytes, size_t)
{
    return std::malloc(bytes);
}

void FuzzFree(void* block)
{
    std::free(block);
}

// Links the package with a linker of its own, then renders every output once. Teardown runs in
// reverse order: the handle, its context, the link handle and last the linker, so the linked bytes
// are not used after their linker is gone.
void Render(const SubstanceKit& kit, const std::vector<uint8_t>& package)
{
    SubstanceLinkerContext* linker = nullptr;
    SubstanceLinkerHandle* link = nullptr;
    kit.linkerContextInit(&linker, kSubstanceLinkerVersion, kSubstanceLinkerTarget);
    kit.linkerHandleInit(&link, linker);
    const void* linked = nullptr;
    size_t size = 0;
    // A refusal at either step skips the render and falls through to the two linker releases.
    if (kit.linkerPushPackage(link, package.data(), package.size()) == kSubstanceOK &&
        kit.linkerLink(link, &linked, &size) == kSubstanceOK)
    {
        SubstanceContext* context = nullptr;
        kit.contextInit(&context, nullptr, kSubstanceEngineVersion, 0);
        // Both callbacks are set before handleInit, so the handle is created with them in place.
        kit.contextSetCallback(context, kSubstanceCallbackMalloc, reinterpret_cast<void*>(&FuzzMalloc));
        kit.contextSetCallback(context, kSubstanceCallbackFree, reinterpret_cast<void*>(&FuzzFree));
        SubstanceHandle* handle = nullptr;
        if (kit.handleInit(&handle, context, linked, size, nullptr) == kSubstanceOK)
        {
            std::vector<uint32_t> uids;
            SubstanceOutputDescription description{};
            // There is no output count to ask for; the first index the kit refuses ends the list.
            // With three outputs, indices 0 to 2 are collected and index 3 stops the loop.
            for (uint32_t index = 0; kit.handleGetOutputDesc(handle, index, &description) == kSubstanceOK; ++index)
                uids.push_back(description.uid);
            kit.handlePushOutputs(handle, kSubstancePushOutputsByUID, uids.data(), uint32_t(uids.size()), 0);
            kit.handleStart(handle, 0);
            for (uint32_t uid : uids)
            {
                SubstanceOutputRecord record{};
                // The pixels of a fetched record are the caller's to free, and they pair with
                // FuzzMalloc's std::malloc.
                if (kit.handleGetOutputs(handle, kSubstancePushOutputsByUID, uid, 1, &record) == kSubstanceOK)
                    std::free(record.pixels);
            }
            kit.handleRelease(handle);
        }
        kit.contextRelease(context);
    }
    kit.linkerHandleRelease(link);
    kit.linkerContextRelease(linker);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SubstanceKit& kit = GetProceduralKit();
    SubstanceLinkerContext* linker = nullptr;
    SubstanceLinkerHandle* link = nullptr;
    kit.linkerContextInit(&linker, kSubstanceLinkerVersion, kSubstanceLinkerTarget);
    kit.linkerHandleInit(&link, linker);
    // The raw bytes are only pushed here, never linked; linking happens in Render on the rewritten
    // package.
    bool taken = kit.linkerPushPackage(link, data, size) == kSubstanceOK;
    kit.linkerHandleRelease(link);
    kit.linkerContextRelease(linker);

    std::vector<ProceduralPackageGraph> graphs;
    if (!taken || !ReadProceduralPackage(data, size, graphs))
        return 0;
    for (ProceduralPackageGraph& graph : graphs)
    {
        bool sized = false;
        // The loop does not stop at the first match, so duplicate inputs of this name are all
        // overwritten.
        for (ProceduralPackageInput& input : graph.inputs)
        {
            if (input.name == "$outputsize")
            {
                input.type = 8;
                std::memset(input.value, 0, sizeof(input.value));
                sized = true;
            }
        }
        if (!sized && graph.inputs.size() < kProceduralMaxInputs)
        {
            ProceduralPackageInput input;
            input.type = 8;
            input.name = "$outputsize";
            graph.inputs.push_back(input);
        }
        else if (!sized)
        {
            // A graph already at the input limit has no room for a size input, so it loses its
            // outputs and nothing in it renders at an unbounded size.
            graph.outputs.clear();
        }
    }
    Render(kit, WriteProceduralPackage(graphs));
    return 0;
}
