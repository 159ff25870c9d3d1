#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// The bytes of one procedural package (several graphs), with what one link keeps about it and the
// linked blocks that clones of its materials share.
class SubstanceArchive : public NamedObject
{
public:
    static constexpr int32_t kClassID = 184;

    explicit SubstanceArchive(MemLabelIdentifier label)
        : NamedObject(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t) override {}

    // No job of the package may still read its blocks once it is gone.
    void CleanupBeforeDelete() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    const std::vector<uint8_t>& GetPackageData() const { return m_PackageData; }

    void SetPackageData(std::vector<uint8_t> data) { m_PackageData = std::move(data); }

    // The state of the link in progress: whether the package was pushed, and the prototypes pushed.
    bool IsPushed() const { return m_Pushed; }

    void SetPushed(bool pushed) { m_Pushed = pushed; }

    std::set<std::string>& GetPushedNames() { return m_PushedNames; }

    void ResetLinkState();

    // Copies the linked bytes into a block of the package's own; false, with a warning, when the name
    // has one already or the block cannot be allocated.
    bool SaveLinkedData(const std::string& prototypeName, const void* data, size_t size);
    bool HasLinkedData(const std::string& prototypeName) const;
    // The block and its size, or null.
    void* GetLinkedData(const std::string& prototypeName, size_t* size = nullptr) const;

protected:
    ~SubstanceArchive() override;

private:
    struct LinkedBlock
    {
        void* data = nullptr;
        size_t size = 0;
    };

    std::vector<uint8_t> m_PackageData;
    bool m_Pushed = false;
    std::set<std::string> m_PushedNames;
    std::map<std::string, LinkedBlock> m_LinkedData;
};
