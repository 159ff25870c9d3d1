#pragma once

// The memory and file callbacks the audio manager installs in the kit.
#include "Runtime/Audio/Kit/VorlaMixTypes.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"

// The label of a kit block by the low 16 bits of its memory type.
MemLabelIdentifier AudioKitMemoryLabel(VORLAMIX_MEMORY_TYPE type);

// Files through the engine's file systems, names resolved as absolute paths.
struct AudioKitFileCallbacks
{
    VORLAMIX_FILE_OPENCALLBACK open;
    VORLAMIX_FILE_CLOSECALLBACK close;
    VORLAMIX_FILE_READCALLBACK read;
    VORLAMIX_FILE_SEEKCALLBACK seek;
};

AudioKitFileCallbacks GetAudioKitFileCallbacks();
