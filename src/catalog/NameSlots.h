#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// Numbers the distinct names of a load in the order they are first seen: a flat open-addressing
// table over views that stay valid as long as the text they point into. A playlist names a few
// hundred groups over 100,000 entries, so lookups are what counts; they hash eight bytes at a time.
class NameSlots
{
public:
    static constexpr uint32_t None = ~0u;

    // The slot of `name`; a new name gets the next slot, which equals `size()` before the call.
    uint32_t findOrAdd(std::string_view name)
    {
        const uint64_t code = hash(name);
        Place &place = m_places[position(name, code)];
        if (place.slot != None)
            return place.slot;
        const auto slot = uint32_t(m_names.size());
        place = { uint32_t(code >> 32), slot };
        m_names.push_back(name);
        if (m_names.size() * 2 > m_places.size())
            grow();
        return slot;
    }

    uint32_t size() const { return uint32_t(m_names.size()); }

    // The names in the order of their slots.
    const std::vector<std::string_view> &names() const { return m_names; }

    // Equality of two short names, eight bytes at a time and without a library call.
    static bool same(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        size_t i = 0;
        for (; i + 8 <= a.size(); i += 8) {
            uint64_t left, right;
            std::memcpy(&left, a.data() + i, 8);
            std::memcpy(&right, b.data() + i, 8);
            if (left != right)
                return false;
        }
        for (; i < a.size(); ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }

private:
    // The table holds small places (a part of the hash and the slot), so that it stays in the
    // nearest cache while the text streams by; the names are kept by slot.
    struct Place
    {
        uint32_t check = 0;
        uint32_t slot = None;
    };

    static uint64_t hash(std::string_view name)
    {
        constexpr uint64_t multiplier = 0x9E3779B97F4A7C15ull;
        uint64_t code = name.size() * multiplier;
        size_t i = 0;
        for (; i + 8 <= name.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, name.data() + i, 8);
            code = (code ^ word) * multiplier;
            code ^= code >> 29;
        }
        // The last bytes: the eight that end the name when it has them, else one by one.
        uint64_t tail = 0;
        if (i < name.size() && name.size() >= 8) {
            std::memcpy(&tail, name.data() + name.size() - 8, 8);
        } else {
            for (size_t at = name.size(); at > i; --at)
                tail = tail << 8 | static_cast<unsigned char>(name[at - 1]);
        }
        // A final mix, so that the low bits (which pick the place) depend on every byte.
        code = (code ^ tail) * multiplier;
        code ^= code >> 33;
        code *= 0xFF51AFD7ED558CCDull;
        return code ^ (code >> 33);
    }

    // Where `name` is, or the empty place where it would go.
    size_t position(std::string_view name, uint64_t code) const
    {
        const size_t mask = m_places.size() - 1;
        const auto check = uint32_t(code >> 32);
        for (size_t at = code & mask;; at = (at + 1) & mask) {
            const Place &place = m_places[at];
            if (place.slot == None || (place.check == check && same(m_names[place.slot], name)))
                return at;
        }
    }

    void grow()
    {
        std::vector<Place> old(m_places.size() * 2);
        old.swap(m_places);
        for (const Place &place : old) {
            if (place.slot != None)
                m_places[position(m_names[place.slot], hash(m_names[place.slot]))] = place;
        }
    }

    std::vector<Place> m_places = std::vector<Place>(64);
    std::vector<std::string_view> m_names;
};
