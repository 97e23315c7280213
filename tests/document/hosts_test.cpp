// Plug-in files as hosts wrote them (tests/fixtures/hosts) and, when the shared
// corpus is on this machine, every generated file of it with its voicebank.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/file_io.h"
#include "document/notes.h"
#include "document/read_error.h"
#include "support/corpus.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;

// What one fixture must give: "notes" counts the selected notes without the context notes at
// either end, and "next" tells whether a note follows the selection. The note before it needs no
// flag, since every listed file has one.
struct THostFile {
    std::string name;
    int notes;
    bool next;
};

TEST(HostFiles, LoadWithAllTheirNotes) {
    const THostFile files[] = {
        {"test100.tmp", 3, true},           {"test101.tmp", 3, true},
        {"test111.tmp", 3, true},           {"test119.tmp", 3, true},
        {"test120.tmp", 3, true},           {"20190103Error.txt", 1, true},
        {"20190103Error-crlf.txt", 1, true}, {"error20190110.txt", 13, true},
        {"error20190110-crlf.txt", 13, true},
    };
    for (const THostFile& f : files) {
        testing::TRecordingUi ui;
        testing::TPlatformDecoder decoder;
        TUtauNotes notes(ui, decoder);
        notes.FilePath = (fs::u8path(SORVANE_FIXTURES) / "hosts" / f.name).u8string();
        notes.Load();
        EXPECT_EQ(notes.Count, f.notes) << f.name;
        EXPECT_NE(notes.PrevContextNote, nullptr) << f.name;
        EXPECT_EQ(notes.NextContextNote != nullptr, f.next) << f.name;
        EXPECT_TRUE(ui.Events.empty()) << f.name;
        // GetNote counts selected notes from 1. A section without a Tempo line takes over an
        // earlier tempo, so this checks that each note ends up with a usable one.
        for (int i = 1; i <= notes.Count; ++i) EXPECT_GT(notes.GetNote(i)->Tempo, 0) << f.name;
    }
}

TEST(HostFiles, KeepsWhatUtauWroteWhenNothingIsRebuilt) {
    testing::TTempDir dir;
    // Save writes to the path the document was loaded from, so a copy is loaded and the fixture
    // stays unchanged.
    const std::string path =
        dir.Write("plugin.tmp", ReadFileBytes((fs::u8path(SORVANE_FIXTURES) / "hosts" / "test101.tmp").u8string()));
    testing::TRecordingUi ui;
    testing::TPlatformDecoder decoder;
    TUtauNotes notes(ui, decoder);
    notes.FilePath = path;
    notes.Load();
    EXPECT_EQ(notes.GetNote(2)->Lyric, "う");
    EXPECT_EQ(notes.GetNote(2)->Portamento.Count(), 5);
    // PBS gives the start and the four PBW widths add up from it, which makes five points: -212 +
    // 656.5 puts the last at 444.5 ms. Halves are exact in a double, so plain equality holds.
    EXPECT_EQ(notes.GetNote(2)->Portamento.Points[4].Time, -212 + 180.5 + 180.5 + 147 + 148.5);
    notes.Save();
    // The context notes are not written, and the pitch keys keep the host's text down to the empty
    // PBY fields.
    EXPECT_EQ(dir.Read("plugin.tmp"),
              "[#0002]\r\nPBW=80\r\nPBS=-40\r\n"
              "[#0003]\r\nPBW=180.5,180.5,147,148.5\r\nPBY=-20,,-10.7,\r\nPBS=-212;-40\r\nPBM=s,r,j\r\n"
              "[#0004]\r\nPBW=80\r\nPBS=-40\r\n");
}

TEST(HostFiles, RefusesAPreUtteranceThatIsNoNumber) {
    testing::TRecordingUi ui;
    testing::TPlatformDecoder decoder;
    TUtauNotes notes(ui, decoder);
    notes.FilePath = (fs::u8path(SORVANE_FIXTURES) / "hosts" / "error.txt").u8string();
    try {
        notes.Load();
        // Without this line, a load that accepts the file would pass the test.
        ADD_FAILURE() << "error.txt loaded";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.Key, "PreUtterance");
        EXPECT_EQ(e.Value, "あ");
        EXPECT_NE(std::string(e.what()).find("あ"), std::string::npos);
    }
}

TEST(CorpusFiles, EveryGeneratedFileLoadsWithItsNotesAndVoicebankHits) {
    const fs::path root = testing::CorpusRoot();
    if (root.empty()) GTEST_SKIP() << "shared corpus not present";
    int files = 0;
    for (const auto& c : testing::CorpusManifest(root)) {
        // Field 10 is read below, so a row needs at least eleven fields.
        if (c.size() < 11) continue;
        const std::string name = c[0];
        const int notesExpected = std::stoi(c[7]);
        const std::string bytes = testing::CorpusPluginFile(root, name);
        testing::TTempDir dir;
        testing::TRecordingUi ui;
        testing::TPlatformDecoder decoder;
        TUtauNotes notes(ui, decoder);
        notes.FilePath = dir.Write("plugin.tmp", bytes);
        notes.Load();
        ++files;
        EXPECT_EQ(notes.Count, notesExpected) << name;
        if (name.find("__ja_cvvc__") != std::string::npos) {
            int hits = 0;
            // A pre-utterance of 0 is not a hit, even if a bank entry gave that value.
            for (int i = 1; i <= notes.Count; ++i) hits += notes.GetNote(i)->PreUtterance != 0 ? 1 : 0;
            EXPECT_EQ(hits, std::stoi(c[10])) << name << ": pre-utterances found in the bank";
        }
        // The saved bytes are not compared; this step only has to finish without an exception.
        notes.Save();
    }
    // If no manifest row were usable, the loop would check nothing and still pass.
    EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace sorvane
