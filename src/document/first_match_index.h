#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace sorvane {

// Finds the first entry, in entry order, whose name equals a text. The slots
// hold entry numbers only and the names are compared in the entries, so a
// table of many thousand aliases costs a few bytes an entry and no copies;
// a name need not lie in one piece of memory.
class TFirstMatchIndex {
public:
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    // The hash the index files a name under; a loader may work it out for
    // its entries ahead of Build, on several threads.
    static std::size_t HashOf(std::string_view Name) { return std::hash<std::string_view>{}(Name); }

    // HashAt(i) is HashOf of entry i's name, worked out before; Same(i, j)
    // tells whether entries i and j have the same name, asked only where
    // their hashes agree.
    template <typename SameName, typename HashAt>
    void Build(std::size_t Count, const SameName& Same, const HashAt& Hash) {
        std::size_t size = 16;
        while (size < Count * 2) size *= 2;
        Slots_.assign(size, 0);
        Mask_ = size - 1;
        for (std::size_t i = 0; i < Count; ++i) {
            const std::size_t hash = Hash(i);
            std::size_t slot = hash & Mask_;
            while (Slots_[slot] != 0) {
                const std::size_t other = Slots_[slot] - 1;
                if (Hash(other) == hash && Same(other, i)) break;  // a later twin is never reached
                slot = (slot + 1) & Mask_;
            }
            if (Slots_[slot] == 0) Slots_[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }

    // IsNamed(i, Name) tells whether entry i has that name.
    template <typename HasName>
    std::size_t Find(std::string_view Name, const HasName& IsNamed) const {
        if (Slots_.empty()) return NotFound;
        std::size_t slot = HashOf(Name) & Mask_;
        while (Slots_[slot] != 0) {
            if (IsNamed(Slots_[slot] - 1, Name)) return Slots_[slot] - 1;
            slot = (slot + 1) & Mask_;
        }
        return NotFound;
    }

    void Clear() {
        Slots_.clear();
        Mask_ = 0;
    }

private:
    std::vector<std::uint32_t> Slots_;  // entry number + 1; 0 is an empty slot
    std::size_t Mask_ = 0;
};

}  // namespace sorvane
