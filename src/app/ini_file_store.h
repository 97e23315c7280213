#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/settings_store.h"

namespace sorvane {

class TFileLock;

// The preset store as an INI file: UTF-8 (a byte-order mark is accepted),
// "[Section]" headers, "Name=Value" lines; blank lines and lines starting
// with ";" or "#" are kept as they are. Names are trimmed, values taken
// exactly as they stand after the "=". Every value is text; integers are
// written as decimal text.
//
// Open takes the lock file beside the store (NAME.lock) and reads the whole
// file (a missing file is an empty store); Close writes it back in one atomic
// replacement when something changed, creating the folder as needed, and
// lets the lock go. So the read-modify-write of a session is never
// interleaved with another program's; a program that keeps the lock for
// longer than half a minute makes Open fail naming the lock file. A store
// made read-only creates nothing, not even the lock file, and shares the
// lock with other readers when the lock file exists. A file that does not
// parse makes Open throw with its path and line, and is never written over.
// A value that could not be read back (a line break, invalid UTF-8) is
// refused when it is written. A byte-order mark and the blanks around a
// line's "=" are kept.
class TIniFileStore : public TSettingsStore {
public:
    explicit TIniFileStore(std::string Path);
    ~TIniFileStore() override;

    const std::string& Path() const { return Path_; }

    void MakeReadOnly() override { ReadOnly_ = true; }
    void Open() override;
    void Close() override;
    void Discard() override;
    bool SectionExists(const std::string& Section) override;
    void EraseSection(const std::string& Section) override;
    std::string ReadString(const std::string& Section, const std::string& Name,
                           const std::string& Default) override;
    int ReadInteger(const std::string& Section, const std::string& Name, int Default) override;
    void WriteString(const std::string& Section, const std::string& Name, const std::string& Value) override;
    void WriteInteger(const std::string& Section, const std::string& Name, int Value) override;

private:
    // One line of a section: a value, or a blank or comment line kept verbatim.
    struct TLine {
        bool IsValue;
        std::string Name;
        std::string Value;  // the value, or the whole line when no value
        std::string Lead;   // what stands before the value: "Name = "; empty for a new value
    };
    struct TSection {
        std::string Name;
        std::vector<TLine> Lines;
        bool Added;  // created by a write: set off from what stands before it by a blank line
        bool Erased = false;  // left out when written; erasing in place keeps the indexes valid
        std::unordered_map<std::string, std::size_t> ValueAt;  // a value's name: its place in Lines
    };

    void TakeLock();
    void Parse(const std::string& Bytes);
    void AddValueLine(int Number, const std::string& Line);
    [[noreturn]] void ThrowUnreadable(int Line, const std::string& What) const;
    std::string Serialize() const;
    static std::string ValueLine(const TLine& Line);
    void CheckOpen() const;
    void CheckWritable() const;
    TSection* FindSection(const std::string& Section);
    TSection& AddSection(const std::string& Section, bool Added);
    const TLine* FindValue(const std::string& Section, const std::string& Name);

    std::string Path_;
    bool Open_;
    bool Dirty_;
    bool CrLf_;  // the file's own line breaks, kept when it is rewritten
    bool Bom_;   // the file began with a byte-order mark
    bool ReadOnly_;
    std::unique_ptr<TFileLock> Lock_;  // held from Open to Close
    std::vector<std::string> Preamble_;  // blank and comment lines before the first section
    std::vector<TSection> Sections_;
    // A section's name: its place in Sections_. Stores can hold thousands of
    // presets, each read value by value.
    std::unordered_map<std::string, std::size_t> SectionAt_;
};

}  // namespace sorvane
