/*
 * Keeps presets in nested maps, so that tests of the dialog need neither registry nor file and can
 * prepare or inspect the contents directly through Sections. The store methods work between Open
 * and Close: reads and writes first check that state, and writes also check the read-only mark.
 * Reads share one lookup and turn a missing section or name into the caller's default. Tests that
 * touch Sections themselves bypass these checks.
 */
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

#include "document/stringtools.h"
#include "app/settings_store.h"

namespace sorvane::testing {

// The preset store in memory, with the registry's value kinds: a value is
// text or a 32-bit integer, and a section may exist while holding nothing.
// Writes land at once, as in the registry. Using it while closed, opening it
// twice or writing it once made read-only is a programming error and throws
// std::logic_error.
class TMemoryStore : public TSettingsStore {
public:
    using TValue = std::variant<std::string, int>;
    using TSection = std::map<std::string, TValue>;

    void Open() override {
        if (IsOpen) throw std::logic_error("store opened twice");
        // Refusing comes before any state changes, so a failed Open leaves the store closed and
        // uncounted, with nothing to close.
        if (FailOpen) throw std::runtime_error("store refused");
        IsOpen = true;
        ++Opens;
    }
    void MakeReadOnly() override { ReadOnly = true; }
    void Close() override {
        if (!IsOpen) throw std::logic_error("store closed twice");
        IsOpen = false;
    }
    bool SectionExists(const std::string& Section) override {
        Check();
        auto s = Sections.find(Section);
        // A section made without values, as Sections["3"] does, counts as absent.
        return s != Sections.end() && !s->second.empty();
    }
    void EraseSection(const std::string& Section) override {
        CheckWritable();
        Sections.erase(Section);
    }
    std::string ReadString(const std::string& Section, const std::string& Name,
                           const std::string& Default) override {
        const TValue* v = Find(Section, Name);
        if (!v) return Default;
        if (const std::string* text = std::get_if<std::string>(v)) return *text;
        // The kinds are not symmetric: an integer read as text throws, while text read as an
        // integer is converted or gives the default.
        throw std::runtime_error(Section + "\\" + Name + " is no text");
    }
    int ReadInteger(const std::string& Section, const std::string& Name, int Default) override {
        const TValue* v = Find(Section, Name);
        if (!v) return Default;
        if (const int* number = std::get_if<int>(v)) return *number;
        return TextToIntDef(std::get<std::string>(*v), Default);
    }
    void WriteString(const std::string& Section, const std::string& Name, const std::string& Value) override {
        CheckWritable();
        Sections[Section][Name] = Value;
    }
    void WriteInteger(const std::string& Section, const std::string& Name, int Value) override {
        CheckWritable();
        TSection& section = Sections[Section];
        auto v = section.find(Name);
        // A stored text "0" overwritten with 1 becomes the text "1"; a missing value or an integer
        // is stored as an integer.
        if (v != section.end() && std::holds_alternative<std::string>(v->second))
            v->second = std::to_string(Value);  // text stays text
        else
            section[Name] = Value;
    }

    std::map<std::string, TSection> Sections;
    bool IsOpen = false;
    bool FailOpen = false;
    bool ReadOnly = false;
    int Opens = 0;

private:
    void Check() const {
        if (!IsOpen) throw std::logic_error("store used while closed");
    }
    void CheckWritable() const {
        Check();
        if (ReadOnly) throw std::logic_error("read-only store written");
    }
    // The pointer leads into the map and is good until that value is erased; the readers return
    // copies.
    const TValue* Find(const std::string& Section, const std::string& Name) const {
        Check();
        auto s = Sections.find(Section);
        if (s == Sections.end()) return nullptr;
        auto v = s->second.find(Name);
        return v == s->second.end() ? nullptr : &v->second;
    }
};

}  // namespace sorvane::testing
