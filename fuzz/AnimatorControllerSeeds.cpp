// Writes a starting corpus for AnimatorControllerFuzz: the controller builder's sample as an asset
// over three clips, behind the mode bytes of the binary and the checked read.
//
// Usage: AnimatorControllerSeeds DIRECTORY
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "fuzz/FuzzRecordStream.h"
#include "tools/databuilder/AnimatorControllerBuilder.h"

#include <cstdio>
#include <string>

// Fills a controller through the builder and serializes it once, then writes those same bytes to
// two files that differ only in name and leading mode byte. Exits with 2 on a wrong argument count
// and 1 when the controller cannot be created or built.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: AnimatorControllerSeeds DIRECTORY\n");
        return 2;
    }
    StartFuzzRecordEngine();
    AnimatorControllerDescription description;
    description.controller = SampleControllerDescription();
    // Both bounds are included, so ids 101 to 116 give sixteen entries, each with a clip object of
    // its own.
    for (uint32_t id = 101; id <= 116; ++id)
    {
        Object* clip = CreateObjectByClassID(AnimationClip::kClassID, 0, kMemBaseObject);
        description.clips[id] = PPtr<AnimationClip>(clip->GetInstanceID());
    }
    description.behaviours = {{"Base Layer.Idle", 0, PPtr<MonoBehaviour>(5)},
                              {"Base Layer.Air", 0, PPtr<MonoBehaviour>(6)}};
    auto* controller =
        static_cast<AnimatorController*>(CreateObjectByClassID(AnimatorController::kClassID, 0, kMemBaseObject));
    std::string error;
    if (controller == nullptr || !BuildAnimatorController(description, *controller, &error))
    {
        std::fprintf(stderr, "AnimatorControllerSeeds: %s\n", error.c_str());
        return 1;
    }
    controller->SetName("Sample");
    const std::vector<uint8_t> bytes = WrittenFuzzRecord(*controller);
    // The fuzzer takes its read from bits 0-1, and bit 2 stays clear in both values, so mode 2 is
    // checked against the current tree, not the version 4 one.
    for (uint8_t mode : {uint8_t(0), uint8_t(2)})
    {
        // The mode is promoted to int, giving the names sample-0 and sample-2.
        const std::string path = std::string(argv[1]) + "/sample-" + std::to_string(mode);
        // The directory must already exist, because fopen creates the file but not its parent.
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::fputc(mode, file);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    return 0;
}
