#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace sorvane {

// Finds the first entry, in entry order, whose name equals a text. The slots
// hold entry numbers only and the names are compared in the entries, so a
// table of many thousand aliases costs a few bytes an entry and no copies;
// a name need not lie in one piece of memory.
//
// The slots may be cut into parts by the upper bits of a name's slot: a
// name is filed and looked for only inside its part, so the parts fill on
// their own, each in entry order, on as many threads as there are parts,
// and each part's slots are first touched by the thread that fills them.
class TFirstMatchIndex {
public:
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    // The hash the index files a name under; a loader may work it out for
    // its entries ahead of Build, on several threads.
    static std::size_t HashOf(std::string_view Name) { return std::hash<std::string_view>{}(Name); }

    // Where BuildPart is told to leave an entry out: an earlier entry has its name.
    static constexpr std::uint8_t kNoPart = 0xFF;

    // How many slots an index of Count entries takes.
    static std::size_t SlotsFor(std::size_t Count) {
        std::size_t size = 16;
        while (size < Count * 2) size *= 2;
        return size;
    }

    // Sizes the slots for Count entries, cut into at most MostParts parts (a
    // power of two, each of at least kLeastPartSlots slots, fewer than
    // kNoPart). Each part is then filled once by BuildPart. The slots lie in
    // Room (SlotsFor(Count) of them, kept by the caller for as long as the
    // index is used), or in a block of the index's own.
    void Prepare(std::size_t Count, std::size_t MostParts, std::uint32_t* Room = nullptr) {
        const std::size_t size = SlotsFor(Count);
        std::size_t parts = 1;
        while (parts * 2 <= MostParts && parts * 2 < kNoPart && size / (parts * 2) >= kLeastPartSlots) parts *= 2;
        Owned_.reset(Room != nullptr ? nullptr : new std::uint32_t[size]);
        Slots_ = Room != nullptr ? Room : Owned_.get();
        Size_ = size;
        Mask_ = size - 1;
        PartMask_ = size / parts - 1;
        Parts_ = parts;
    }
    std::size_t Parts() const { return Parts_; }
    // The part a name of that hash is filed in, once prepared.
    std::uint8_t PartOf(std::size_t Hash) const { return static_cast<std::uint8_t>((Hash & Mask_) / (PartMask_ + 1)); }

    // Files the first entry of every name of the part, in entry order.
    // PartAt[i] is entry i's part or kNoPart, worked out before, so that a
    // part passes over the others' entries a byte each; without it every
    // entry is filed. HashAt(i) is HashOf of entry i's name (its lower 32
    // bits will do: no index has more slots than they tell); Same(i, j)
    // tells whether entries i and j have the same name, asked only where
    // their hashes agree. False when the part's names do not fit in it (a
    // bank whose names crowd into one part): Build then takes one part.
    template <typename SameName, typename HashAt>
    bool BuildPart(std::size_t Part, std::size_t Count, const std::uint8_t* PartAt, const SameName& Same,
                   const HashAt& Hash) {
        const std::size_t first = Part * (PartMask_ + 1);
        std::memset(Slots_ + first, 0, (PartMask_ + 1) * sizeof(std::uint32_t));
        std::size_t filed = 0;
        for (std::size_t i = 0; i < Count; ++i) {
            if (PartAt != nullptr && PartAt[i] != Part) continue;
            const std::size_t hash = Hash(i);
            std::size_t slot = hash & Mask_;
            while (Slots_[slot] != 0) {
                const std::size_t other = Slots_[slot] - 1;
                if (Hash(other) == hash && Same(other, i)) break;  // a later twin is never reached
                slot = Next(slot);
            }
            if (Slots_[slot] != 0) continue;
            if (++filed == PartMask_ + 1) return false;  // a part keeps an empty slot, where a search ends
            Slots_[slot] = static_cast<std::uint32_t>(i + 1);
        }
        return true;
    }

    // The whole index on this thread, in slots of its own.
    template <typename SameName, typename HashAt>
    void Build(std::size_t Count, const SameName& Same, const HashAt& Hash) {
        Prepare(Count, 1);
        BuildPart(0, Count, nullptr, Same, Hash);
    }

    // IsNamed(i, Name) tells whether entry i has that name.
    template <typename HasName>
    std::size_t Find(std::string_view Name, const HasName& IsNamed) const {
        if (Size_ == 0) return NotFound;
        std::size_t slot = HashOf(Name) & Mask_;
        while (Slots_[slot] != 0) {
            if (IsNamed(Slots_[slot] - 1, Name)) return Slots_[slot] - 1;
            slot = Next(slot);
        }
        return NotFound;
    }

    void Clear() {
        Owned_.reset();
        Slots_ = nullptr;
        Size_ = Mask_ = PartMask_ = 0;
        Parts_ = 1;
    }

private:
    // A part of fewer slots would cost its thread more to wake than to fill.
    static constexpr std::size_t kLeastPartSlots = 4096;

    // The slot after Slot within its part.
    std::size_t Next(std::size_t Slot) const { return (Slot & ~PartMask_) | ((Slot + 1) & PartMask_); }

    std::uint32_t* Slots_ = nullptr;  // entry number + 1; 0 is an empty slot
    std::unique_ptr<std::uint32_t[]> Owned_;
    std::size_t Size_ = 0;
    std::size_t Mask_ = 0;
    std::size_t PartMask_ = 0;  // of a slot's place within its part
    std::size_t Parts_ = 1;
};

}  // namespace sorvane
