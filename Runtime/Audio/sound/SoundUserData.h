#pragma once

#include <cstdint>
#include <string_view>

// The record the engine hands the kit as the user data of its sounds and channels. Kit callbacks
// get it back as an untyped pointer, so the tag (the CRC-32 of the owning type's text) is compared
// before the object pointer is trusted.
struct SoundUserDataGeneric
{
    uint32_t tag = 0;
    void* object = nullptr;
    const char* typeText = nullptr;

    // The object when the record carries `T`'s tag, else null; `record` may be null.
    template <class T>
    static T* Get(const void* record);
};

// Specialised beside each type that hands its records to the kit, with the type's fixed text.
template <class T>
struct SoundUserDataType;

uint32_t ComputeSoundUserDataTag(std::string_view text);

// Computed once per process; the first call is safe from any thread.
template <class T>
uint32_t GetSoundUserDataTag()
{
    static const uint32_t tag = ComputeSoundUserDataTag(SoundUserDataType<T>::kText);
    return tag;
}

template <class T>
SoundUserDataGeneric MakeSoundUserData(T* object)
{
    return SoundUserDataGeneric{GetSoundUserDataTag<T>(), object, SoundUserDataType<T>::kText};
}

template <class T>
T* SoundUserDataGeneric::Get(const void* record)
{
    const auto* data = static_cast<const SoundUserDataGeneric*>(record);
    if (data == nullptr || data->tag != GetSoundUserDataTag<T>())
    {
        return nullptr;
    }
    return static_cast<T*>(data->object);
}
