#pragma once

// The managed state of a run's long-lived objects, copied once and written back before every input,
// so that objects costly to make (an editor with its wrapped help text, menus, message boxes) are
// made once yet every input starts from exactly the state they had when made. The copy holds every
// static field of some images' classes, any further objects named, and every collector allocation
// reachable from them, found
// the way the collector finds references: any word of a scanned allocation that points into
// another. Writing the copy back puts every such object's bytes, header included, as they were,
// so whatever an input made is unreachable from them again and whatever it changed is undone.
// Native records behind script wrappers (styles, GUI contents) are not copied: the code that uses
// them sets them before each use. The copied objects are kept alive by a collector-scanned array
// of them held here. Nothing may run on other threads while the copy is taken or written back.
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"

#include <gc/gc.h>
#include <gc/gc_inline.h>
#include <gc/gc_mark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

class ManagedStateSnapshot
{
public:
    ManagedStateSnapshot() = default;
    ManagedStateSnapshot(const ManagedStateSnapshot&) = delete;
    ManagedStateSnapshot& operator=(const ManagedStateSnapshot&) = delete;

    void Take(const Managed::Image& image) { Take({&image}, {}); }

    void Take(const std::vector<const Managed::Image*>& images, const std::vector<void*>& roots)
    {
        m_Blocks.clear();
        m_Bytes.clear();
        std::vector<void*> pending;
        std::unordered_set<void*> seen;
        const auto scan = [&](const void* from, size_t size)
        {
            for (size_t at = 0; at + sizeof(void*) <= size; at += sizeof(void*))
            {
                void* word = nullptr;
                std::memcpy(&word, static_cast<const char*>(from) + at, sizeof(word));
                void* base = word != nullptr ? GC_base(word) : nullptr;
                if (base != nullptr && seen.insert(base).second)
                {
                    pending.push_back(base);
                }
            }
        };
        for (const Managed::Image* image : images)
        {
            for (const Managed::Class* klass : image->classes)
            {
                for (const Managed::Field* field : klass->fields)
                {
                    const Managed::Class* type = field->GetClass();
                    if (!field->IsStatic() || field->staticAddress == nullptr || type == nullptr)
                    {
                        continue;
                    }
                    const size_t size = type->valueType ? size_t(type->valueSize) : sizeof(void*);
                    Keep(field->staticAddress, size);
                    if (!type->valueType || (type->hasReferences && size >= sizeof(void*)))
                    {
                        scan(field->staticAddress, size);
                    }
                }
            }
        }
        scan(roots.data(), roots.size() * sizeof(void*));
        std::vector<void*> objects;
        while (!pending.empty())
        {
            void* object = pending.back();
            pending.pop_back();
            size_t size = 0;
            // Allocations without references (strings, arrays of numbers) are never scanned: their
            // bytes past the requested size are not cleared and may hold stale addresses.
            const int kind = GC_get_kind_and_size(object, &size);
            Keep(object, size);
            objects.push_back(object);
            if (kind != GC_I_PTRFREE)
            {
                scan(object, size);
            }
        }
        // The allocations are held from a scanned array in the collector's heap; its address in a
        // static keeps it, so none of them is freed while the copy may be written back.
        Managed::Class* objectClass = Managed::FindClass(Managed::GetCorlibImage(), "System", "Object");
        m_Alive = Managed::NewArray(objectClass, int32_t(objects.size()));
        for (size_t i = 0; m_Alive != nullptr && i < objects.size(); ++i)
        {
            Managed::ArrayAt<void*>(m_Alive, int32_t(i)) = objects[i];
        }
    }

    // Only blocks that changed are written: some images' static fields are constants in read-only
    // memory.
    void Restore() const
    {
        for (const Block& block : m_Blocks)
        {
            const unsigned char* kept = m_Bytes.data() + block.offset;
            if (std::memcmp(block.address, kept, block.size) != 0)
            {
                std::memcpy(block.address, kept, block.size);
            }
        }
    }

    size_t BlockCount() const { return m_Blocks.size(); }

    size_t ByteCount() const { return m_Bytes.size(); }

private:
    struct Block
    {
        void* address;
        size_t offset;
        size_t size;
    };

    void Keep(void* address, size_t size)
    {
        m_Blocks.push_back({address, m_Bytes.size(), size});
        const auto* bytes = static_cast<const unsigned char*>(address);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }

    std::vector<Block> m_Blocks;
    std::vector<unsigned char> m_Bytes;
    Managed::Array* m_Alive = nullptr;
};
