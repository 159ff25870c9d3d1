/*
 * Keeps one global pointer to the installed translator and falls back to a stateless one that maps
 * everything to zero. The pointer is not owned, so an installed translator must outlive its use
 * here.
 */
#include "Runtime/Serialize/SerializedReference.h"

namespace
{
class NoFilesTranslator final : public SerializedReferenceTranslator
{
public:
    void InstanceIDToSerializedReference(int32_t, int32_t& fileID, int64_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
    }

    int32_t SerializedReferenceToInstanceID(int32_t, int64_t) override { return 0; }
};

// Constant-initialised, so installing from a static initialiser elsewhere is safe.
SerializedReferenceTranslator* g_Translator = nullptr;
} // namespace

SerializedReferenceTranslator* SetSerializedReferenceTranslator(SerializedReferenceTranslator* translator)
{
    SerializedReferenceTranslator* previous = g_Translator;
    g_Translator = translator;
    return previous;
}

SerializedReferenceTranslator& GetSerializedReferenceTranslator()
{
    // Built on first use, so a call during static initialisation still gets a working default.
    static NoFilesTranslator s_Default;
    return g_Translator != nullptr ? *g_Translator : s_Default;
}
