#include "Platform/Managed/StackFrames.h"

#include "Platform/Managed/RuntimeInternal.h"

namespace Managed
{
std::vector<const Method*> GetManagedFrames(int32_t skip)
{
    std::vector<const Method*> frames;
    for (const Internal::FrameRecord* frame = Internal::CurrentThread().top; frame; frame = frame->caller)
    {
        if (skip > 0)
        {
            --skip;
            continue;
        }
        frames.push_back(frame->method);
    }
    return frames;
}
} // namespace Managed
