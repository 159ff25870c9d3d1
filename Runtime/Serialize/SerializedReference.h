#pragma once

#include <cstdint>

// How object references of serialized files, (m_FileID, m_PathID), become instance ids and back.
// The persistent manager answers this; the object model installs its translation at start-up and
// tests install doubles.
class SerializedReferenceTranslator
{
public:
    virtual ~SerializedReferenceTranslator() = default;
    virtual void InstanceIDToSerializedReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) = 0;
    virtual int32_t SerializedReferenceToInstanceID(int32_t fileID, int64_t pathID) = 0;
};

// None restores the default, which knows no files: every id is written as (0, 0) and every stored
// reference reads as no object.
// Answers the translator installed before (none for the default).
SerializedReferenceTranslator* SetSerializedReferenceTranslator(SerializedReferenceTranslator* translator);
SerializedReferenceTranslator& GetSerializedReferenceTranslator();
