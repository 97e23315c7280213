#pragma once
// Generated inputs shaped like a real Japanese VCV voicebank and a song sung
// with it: pitch folders of oto.ini lines such as
//   _あかかきかくか.wav=a か_C3,650.0,375.0,-583.333,250.0,83.333
// whose aliases and file names are non-ASCII on every line, a prefix.map that
// adds the pitch suffix, and a plug-in file as the host writes it, with
// lyrics such as "a か". Shift_JIS by default; the UTF-8 variant declares
// its encoding in character.yaml and writes the plug-in file with a BOM.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sorvane::bench {

namespace fs = std::filesystem;

enum class TBenchEncoding { ShiftJis, Utf8 };

struct TBankShape {
    int Folders = 10;
    int LinesPerFolder = 5000;
    TBenchEncoding Encoding = TBenchEncoding::ShiftJis;
};

// The files that make one input set, for the floor program and the sizes.
struct TInputSet {
    fs::path Root;
    fs::path VoiceDir;
    fs::path PluginFile;
    std::vector<fs::path> BankFiles;  // every oto.ini, prefix.map, character.yaml
    std::uintmax_t Bytes = 0;         // all of them and the plug-in file
};

// Hiragana U+3041..U+3093 in the byte order of the chosen encoding. Both
// encodings lay this block out in one run, so no table is needed here.
constexpr int kKanaCount = 0x3093 - 0x3041 + 1;

inline std::string Kana(int index, TBenchEncoding enc) {
    const unsigned k = static_cast<unsigned>(index % kKanaCount);
    std::string s;
    if (enc == TBenchEncoding::ShiftJis) {
        s += static_cast<char>(0x82);
        s += static_cast<char>(0x9F + k);
    } else {
        const unsigned cp = 0x3041 + k;
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// The sung kana: あ, か, さ ... rows and voiced ones; skipping the small kana.
inline int SungKana(int i) {
    static const int kSung[] = {0x3042, 0x3044, 0x3046, 0x3048, 0x304A, 0x304B, 0x304D, 0x304F, 0x3051, 0x3053,
                                0x3055, 0x3057, 0x3059, 0x305B, 0x305D, 0x305F, 0x3061, 0x3064, 0x3066, 0x3068,
                                0x306A, 0x306B, 0x306C, 0x306D, 0x306E, 0x306F, 0x3072, 0x3075, 0x3078, 0x307B,
                                0x307E, 0x307F, 0x3080, 0x3081, 0x3082, 0x3084, 0x3086, 0x3088, 0x3089, 0x308A,
                                0x308B, 0x308C, 0x308D, 0x308F, 0x3092, 0x3093, 0x304C, 0x304E, 0x3050, 0x3052,
                                0x3054, 0x3056, 0x3058, 0x305A, 0x305C, 0x305E, 0x3060, 0x3062, 0x3065, 0x3067,
                                0x3069, 0x3070, 0x3071, 0x3073, 0x3074, 0x3076, 0x3077, 0x3079, 0x307A, 0x307C,
                                0x307D};
    constexpr int n = static_cast<int>(sizeof kSung / sizeof kSung[0]);
    return kSung[i % n] - 0x3041;
}
constexpr int kSungKanaCount = 71;

inline const char* const kVowels[] = {"-", "a", "i", "u", "e", "o", "n"};
constexpr int kVowelCount = 7;

// Folder i's pitch suffix, as in "a か_C3".
inline std::string PitchName(int i) {
    static const char* const kNames[] = {"C3", "D3", "E3", "F3", "G3", "A3", "B3", "C4", "D4", "E4",
                                         "F4", "G4", "A4", "B4", "C5", "D5"};
    return kNames[i % 16];
}
// The note number at which folder i's suffix takes over in the prefix.map.
inline int PitchNumber(int i) {
    static const int kNumbers[] = {48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71, 72, 74};
    return kNumbers[i % 16];
}

inline std::string NoteName(int n) {
    static const char* const kLetters[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(kLetters[n % 12]) + std::to_string(n / 12 - 1);
}

inline std::uintmax_t WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes.size();
}

// The alias of line `line` of a folder (without the pitch suffix): a vowel,
// a blank, a kana and, beyond the first round, a repeat number: "a か", "a か2".
inline std::string AliasStem(int line, TBenchEncoding enc) {
    const int combos = kVowelCount * kSungKanaCount;
    const int round = line / combos;
    const int c = line % combos;
    std::string s = kVowels[c / kSungKanaCount];
    s += ' ';
    s += Kana(SungKana(c % kSungKanaCount), enc);
    if (round > 0) s += std::to_string(round + 1);
    return s;
}

inline std::string OtoFolder(int folder, int lines, TBenchEncoding enc) {
    std::string s;
    s.reserve(static_cast<std::size_t>(lines) * 70);
    char numbers[96];
    for (int line = 0; line < lines; ++line) {
        // one recording holds seven syllables: _あかかきかくか.wav
        const int take = line / 7;
        std::string wav = "_";
        for (int k = 0; k < 7; ++k) wav += Kana(SungKana(take * 7 + k), enc);
        wav += ".wav";
        const int v = (line * 37 + folder * 11) % 1000;
        std::snprintf(numbers, sizeof numbers, ",%d.%03d,375.0,-583.333,%d.%d,%d.333\r\n", 600 + v, v, 40 + v % 260,
                      v % 10, 10 + v % 90);
        s += wav + "=" + AliasStem(line, enc) + "_" + PitchName(folder) + numbers;
    }
    return s;
}

// B7 down to C1, the suffix of the nearest folder at or below, as banks ship it.
inline std::string PrefixMap(int folders) {
    std::string s;
    for (int n = 107; n >= 24; --n) {
        int f = 0;
        for (int i = 0; i < folders; ++i) {
            if (PitchNumber(i) <= n) f = i;
        }
        s += NoteName(n) + "\t\t_" + PitchName(f) + "\r\n";
    }
    return s;
}

inline std::string PluginFile(int notes, const TBankShape& bank, const std::string& voiceDir) {
    const TBenchEncoding enc = bank.Encoding;
    std::string s;
    s.reserve(static_cast<std::size_t>(notes) * 260 + 512);
    if (enc == TBenchEncoding::Utf8) s += "\xEF\xBB\xBF";
    s += "[#SETTING]\r\nTempo=120.00\r\nTracks=1\r\nProjectName=" + Kana(SungKana(1), enc) + Kana(SungKana(2), enc) +
         "\r\nVoiceDir=" + voiceDir + "\r\nCacheDir=song.cache\r\nTool1=wavtool.exe\r\nTool2=resampler.exe\r\n"
         "Mode2=True\r\n";
    const int aliases = bank.LinesPerFolder;
    auto section = [&](const std::string& name, int i) {
        const bool rest = i % 9 == 8;
        const int noteNum = 50 + (i * 5) % 14;
        // every 40th lyric names no alias: the lookup falls back and finds nothing
        const std::string lyric = rest ? std::string("R")
                                  : i % 40 == 39 ? Kana(SungKana(i), enc) + "x"
                                                 : AliasStem((i * 13) % aliases, enc);
        char numbers[160];
        s += "[#" + name + "]\r\nLength=" + std::to_string(i % 3 == 0 ? 480 : 240) + "\r\nLyric=" + lyric +
             "\r\nNoteNum=" + std::to_string(noteNum) + "\r\nPreUtterance=\r\nVoiceOverlap=\r\nIntensity=100\r\n"
             "Modulation=0\r\n";
        std::snprintf(numbers, sizeof numbers,
                      "PBS=-%d;%d\r\nPBW=%d,%d.5,40\r\nPBY=-%d.%d,1.5,0\r\nPBM=,s,r\r\n"
                      "Envelope=5,35,0,100,100,100,100,%%,%d,10,100\r\n",
                      20 + i % 40, i % 5, 60 + i % 30, 20 + i % 20, i % 20, i % 10, i % 50);
        s += numbers;
    };
    section("PREV", 0);
    for (int i = 0; i < notes; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d", i);
        section(name, i + 1);
    }
    section("NEXT", notes + 1);
    return s;
}

// Writes a voicebank of bank.Folders pitch folders and a plug-in file of
// `notes` selected notes below root. VoiceDirText is the VoiceDir line's
// value (the folder in the form the program under test sees it).
inline TInputSet WriteInputSet(const fs::path& root, int notes, const TBankShape& bank,
                               const std::string& voiceDirText = std::string()) {
    TInputSet set;
    set.Root = root;
    set.VoiceDir = root / "voice";
    for (int f = 0; f < bank.Folders; ++f) {
        const fs::path oto = set.VoiceDir / PitchName(f) / "oto.ini";
        set.Bytes += WriteFile(oto, OtoFolder(f, bank.LinesPerFolder, bank.Encoding));
        set.BankFiles.push_back(oto);
    }
    const fs::path map = set.VoiceDir / "prefix.map";
    set.Bytes += WriteFile(map, PrefixMap(bank.Folders));
    set.BankFiles.push_back(map);
    if (bank.Encoding == TBenchEncoding::Utf8) {
        const fs::path yaml = set.VoiceDir / "character.yaml";
        set.Bytes += WriteFile(yaml, "text_file_encoding: utf-8\r\nname: bench\r\n");
        set.BankFiles.push_back(yaml);
    }
    set.PluginFile = root / "plugin.tmp";
    const std::string voiceDir = voiceDirText.empty() ? set.VoiceDir.u8string() : voiceDirText;
    set.Bytes += WriteFile(set.PluginFile, PluginFile(notes, bank, voiceDir));
    return set;
}

}  // namespace sorvane::bench
