// Writes a starting corpus for ControllerConstantFuzz: the controller builder's sample constant and
// two small ones, each behind the mode bytes of the binary, swapped and checked reads with the
// clip count the constant needs.
//
// Usage: ControllerConstantSeeds DIRECTORY
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "tools/databuilder/ControllerConstantBuilder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Builds three controller descriptions, serializes each in native and in swapped byte order, and
// saves both results twice, under mode bytes whose low two bits run from 0 to 3. Each description
// passes through a builder into a constant held by an allocator that lives for one loop pass, then
// through WriteControllerConstant into bytes and through WriteSeed to disk. RunInitCallbacks comes
// before the descriptions are made. The first description that fails to build ends the run with
// status 1, and files written before it stay.
void WriteSeed(const std::string& path, uint8_t mode, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return;
    }
    std::fputc(mode, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

ControllerDescription OneClip()
{
    ControllerDescription description;
    description.parameters = {{"Go", kValueTypeTrigger}};
    description.layers.resize(1);
    ControllerDescription::StateMachine machine;
    ControllerDescription::State a;
    a.name = "A";
    a.motions = {ControllerDescription::Motion::Clip(1)};
    ControllerDescription::Transition toB;
    toB.destination = ControllerDescription::Destination::State("B");
    toB.conditions = {{kConditionModeIf, "Go", 0.0f}};
    a.transitions = {toB};
    // B starts as a copy of A and so plays the same clip; only the name and the copied transition
    // to B have to be changed.
    ControllerDescription::State b = a;
    b.name = "B";
    b.transitions.clear();
    machine.states = {a, b};
    description.stateMachines = {machine};
    return description;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: ControllerConstantSeeds DIRECTORY\n");
        return 2;
    }
    RunInitCallbacks();
    const std::string directory = argv[1];
    const std::pair<const char*, ControllerDescription> descriptions[] = {
        {"sample", SampleControllerDescription()},
        {"one-clip", OneClip()},
        {"empty", ControllerDescription()},
    };
    for (const auto& [name, description] : descriptions)
    {
        kinovo::memory::ChainedAllocator allocator(4096);
        ControllerConstantBuilder builder(description);
        ControllerConstant* constant = builder.Build(allocator);
        if (constant == nullptr)
        {
            std::fprintf(stderr, "%s: %s\n", name, builder.GetError().c_str());
            return 1;
        }
        // Bits 4-7 carry the clip count over 4.
        const uint8_t clips = uint8_t(((builder.GetClipCount() + 3) / 4) << 4);
        const ControllerConstantImage native = WriteControllerConstant(*constant, allocator, false, false);
        const ControllerConstantImage swapped = WriteControllerConstant(*constant, allocator, true, false);
        // The count in bits 4-7 is rounded up to fours: 1 clip gives (1 + 3) / 4 = 1, so this byte
        // is 0x10 and the checked seed's 0x12, while 5 clips give 2 and 0x20.
        WriteSeed(directory + "/" + name + "-binary", clips | 0, native.bytes);
        WriteSeed(directory + "/" + name + "-swapped", clips | 1, swapped.bytes);
        WriteSeed(directory + "/" + name + "-checked", clips | 2, native.bytes);
        WriteSeed(directory + "/" + name + "-checked-swapped", clips | 3, swapped.bytes);
    }
    return 0;
}
