// The dialog's preview and status line: what OK will do, before OK.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "app/form_fixture.h"
#include "app/plugin_file.h"
#include "document/notes.h"
#include "support/corpus.h"
#include "support/temp_dir.h"

namespace sorvane {

// Google Test finds this by the namespace of its argument, so it has to stay in sorvane and
// outside the unnamed namespace. It makes failed comparisons of curves show times and values.
void PrintTo(const TPreviewPoint& P, std::ostream* Out) { *Out << "(" << P.TimeMs << " ms, " << P.Value << ")"; }

namespace {

using testing::TFormFixture;
using testing::TTempDir;

// The order of the members matters: Path is made by writing into Dir, and F is given Path. On
// destruction the dialog goes first and the folder last.
struct TStarted {
    explicit TStarted(const std::string& File) : Path(Dir.Write("plugin.tmp", File)), F(Path) { F.Form.FormCreate(); }
    TTempDir Dir;
    std::string Path;
    TFormFixture F;
};

TEST(StatusLine, SaysWhatOkWillDo) {
    const std::string bank = (std::filesystem::u8path(SORVANE_FIXTURES) / "voice" / "tiny").u8string();
    std::string withBank = testing::SmallPluginFile();
    // "VoiceDir=" has 9 characters, so this points just behind it; replacing 0 characters inserts
    // the folder there.
    withBank.replace(withBank.find("VoiceDir=") + 9, 0, bank);
    TStarted song(withBank);
    // The rest among the six selected sections is counted too; the notes around the selection are
    // not.
    EXPECT_EQ(song.F.Form.StatusText(), "6 音符を調整します");

    TStarted noBank(testing::SmallPluginFile());
    EXPECT_EQ(noBank.F.Form.StatusText(), "6 音符を調整します（音源なし: 先行発声は 0）");

    TStarted broken("[#SETTING]\r\nTempo=120\r\n[#0001]\r\nLength=abc\r\nLyric=a\r\nNoteNum=60\r\n");
    const std::string refused = broken.F.Form.StatusText();
    EXPECT_EQ(refused.rfind("曲を読めません。OK は設定だけを保存します: ", 0), 0u) << refused;
    EXPECT_NE(refused.find("Length"), std::string::npos) << "the reason names the key: " << refused;

    TFormFixture none;
    none.Form.FormCreate();
    EXPECT_EQ(none.Form.StatusText(), "調整する音符がありません。OK は設定だけを保存します。");
}

TEST(Preview, FollowsTheDialogAndLeavesTheFileAlone) {
    TStarted s(testing::SmallPluginFile());
    const TPreview tuned = s.F.Form.Preview();
    EXPECT_NE(tuned.TunedPitch, tuned.LoadedPitch) << "the pitch pass rebuilt the curves";
    EXPECT_EQ(tuned.Notes.size(), 6u);

    s.F.SetCheck("cb_UsePitch", false);
    const TPreview untouched = s.F.Form.Preview();
    EXPECT_EQ(untouched.TunedPitch, untouched.LoadedPitch);
    EXPECT_EQ(untouched.LoadedPitch, tuned.LoadedPitch) << "every preview starts from the notes as loaded";

    // 0 is a value the tuning refuses. The preview must then give the reason and show the
    // envelopes as loaded, rather than fail.
    s.F.Enter("tb_PhraseMin", "0");
    const TPreview refused = s.F.Form.Preview();
    EXPECT_EQ(s.F.Form.PreviewProblem(), "両裾は1%以上にしてください。");
    for (const TPreviewNote& n : refused.Notes) EXPECT_EQ(n.TunedEnvelope, n.LoadedEnvelope);
    EXPECT_TRUE(s.F.Ui.Events.empty()) << "the preview neither beeps nor warns";
    EXPECT_EQ(s.Dir.Read("plugin.tmp"), testing::SmallPluginFile());
    // count is used because Sections["Now"] would itself create the section.
    EXPECT_TRUE(s.F.Store.Sections.count("Now") == 0);
}

TEST(WindowSize, RememberedBesideTheSettingsByOkOnly) {
    TStarted s(testing::SmallPluginFile());
    EXPECT_EQ(s.F.Form.WindowWidth(), kClientWidth) << "the design size at first";
    EXPECT_EQ(s.F.Form.WindowHeight(), kClientHeight);
    // Only the width is out of range: 100 is raised to the design width.
    s.F.Form.SetWindowSize(100, 900);
    EXPECT_EQ(s.F.Form.WindowWidth(), kClientWidth) << "never narrower than the design";
    s.F.Form.SetWindowSize(700, 900);
    s.F.Click("Button2");
    EXPECT_EQ(s.F.Store.Sections.count("Window"), 0u) << "Cancel stores nothing";

    // A second dialog, so that nothing of the cancelled one can reach the store checked below.
    TStarted ok(testing::SmallPluginFile());
    ok.F.Form.SetWindowSize(700, 900);
    ok.F.Click("Button1");
    ASSERT_TRUE(ok.F.Form.LastRun().Written);
    EXPECT_EQ(ok.F.Store.Sections["Now"].size(), 61u) << "not one of the 61 values";
    TStoreSession session(ok.F.Store);
    EXPECT_EQ(ok.F.Store.ReadInteger("Window", "ClientWidth", 0), 700);
    EXPECT_EQ(ok.F.Store.ReadInteger("Window", "ClientHeight", 0), 900);
}

// The host's view after OK: each written section's lines replace the
// pitch-bend keys (and Envelope, Intensity when written) of the original.
std::string MergeWritten(const std::string& Original, const std::string& Written) {
    // Splits at LF and drops one CR, so both kinds of line break compare alike. A break at the
    // very end adds no empty line.
    auto lines = [](const std::string& Text) {
        std::vector<std::string> out;
        std::size_t pos = 0;
        while (pos < Text.size()) {
            std::size_t end = Text.find('\n', pos);
            if (end == std::string::npos) end = Text.size();
            std::string line = Text.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.push_back(line);
            pos = end + 1;
        }
        return out;
    };
    // A line without "=" is its own key, because substr then takes the whole line.
    auto key = [](const std::string& Line) { return Line.substr(0, Line.find('=')); };
    std::map<std::string, std::vector<std::string>> written;
    std::string section;
    // A byte-order mark would hide the first header from the test for "[#", so it is cut off.
    const bool bom = Written.rfind("\xEF\xBB\xBF", 0) == 0;
    for (const std::string& line : lines(bom ? Written.substr(3) : Written)) {
        if (line.rfind("[#", 0) == 0) section = line;
        else written[section].push_back(line);
    }
    std::string merged;
    std::set<std::string> replaced;
    for (const std::string& line : lines(Original)) {
        if (line.rfind("[#", 0) == 0) {
            merged += line + "\r\n";
            replaced.clear();
            const auto it = written.find(line);
            if (it == written.end()) continue;
            // Once a section was written its old pitch-bend lines go, even if no new ones came.
            // Other keys go only when written again: with a new Envelope the old one is dropped,
            // while Lyric stays.
            replaced = {"PBS", "PBW", "PBY", "PBM"};
            for (const std::string& w : it->second) {
                merged += w + "\r\n";
                replaced.insert(key(w));
            }
            continue;
        }
        // replaced is empty before the first header and in sections that were not written, so
        // their lines pass through unchanged.
        if (replaced.count(key(line)) == 0) merged += line + "\r\n";
    }
    return merged;
}

TEST(PreviewCorpus, ShowsWhatTheHostReadsBackAfterOk) {
    const auto root = testing::CorpusRoot();
    if (root.empty()) GTEST_SKIP() << "shared corpus not present";
    int compared = 0;
    for (const auto& row : testing::CorpusManifest(root)) {
        const std::string& name = row[0];
        const std::string original = testing::CorpusPluginFile(root, name);
        TStarted s(original);
        if (s.F.Form.LoadFailed() || s.F.Form.Notes->Count == 0) continue;
        // Has to be taken before the click, which writes the result into the same plug-in file.
        const TPreview preview = s.F.Form.Preview();
        s.F.Click("Button1");
        ASSERT_TRUE(s.F.Form.LastRun().Written) << name;

        // A second dialog loads the merged text as if the host had started the plug-in again, so
        // its loaded curves are what the host received.
        TStarted host(MergeWritten(original, s.Dir.Read("plugin.tmp")));
        ASSERT_FALSE(host.F.Form.LoadFailed()) << name;
        // BuildPreview wants two sets of notes. The copy fills the second place, and just the
        // loaded side of the result is compared.
        std::unique_ptr<TUtauNotes> same = host.F.Form.Notes->CopyNotes();
        const TPreview readBack = BuildPreview(*host.F.Form.Notes, *same);
        EXPECT_EQ(preview.TunedPitch, readBack.LoadedPitch) << name;
        ASSERT_EQ(preview.Notes.size(), readBack.Notes.size()) << name;
        for (std::size_t i = 0; i < preview.Notes.size(); ++i)
            EXPECT_EQ(preview.Notes[i].TunedEnvelope, readBack.Notes[i].LoadedEnvelope) << name << " note " << i;
        ++compared;
    }
    // Songs that cannot be loaded or have no notes are skipped above; this keeps the test from
    // passing with hardly anything compared.
    EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace sorvane
