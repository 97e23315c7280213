/*
 * Runs RunCommand over a temporary folder and checks the exit status, both output streams and the
 * files left behind. TCommandFixture supplies a plug-in file, a path for the settings file and a
 * TCommandPlatform tied to string streams and a recording user interface; a test sets further
 * hooks, such as ShowDialog or EndProcess, before it calls Run. The statuses expected are 0 for a
 * finished run, 1 for input or a path that is refused, and 2 for a command line or display that
 * does not allow the run. Table-driven tests make a new fixture for each case, so no file or
 * output carries over.
 */
#include "app/command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/form.h"
#include "app/ini_file_store.h"
#include "app/plugin_file.h"
#include "document/file_io.h"
#include "document/host_path.h"
#include "document/notes.h"
#include "support/platform_decoder.h"
#include "support/read_only_folder.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace sorvane {
namespace {

using Args = std::vector<std::string>;

// The command over a folder with a plug-in file and a settings file in it.
struct TCommandFixture {
    // Only the plug-in file is written here. Ini is just a path, so a test can tell by FileExists
    // whether a run made the store.
    TCommandFixture() : Plugin(Dir.Write("plugin.tmp", testing::SmallPluginFile())), Ini((Dir.Path / "s.ini").u8string()) {
        // The hook captures this and the pointers below refer to members, so a fixture must stay
        // where it was built and not be copied.
        Platform.MakeDefaultStore = [this] { return std::make_unique<TIniFileStore>(Ini); };
        Platform.Ui = &Ui;
        Platform.Decoder = &Decoder;
        Platform.Out = &Out;
        Platform.Err = &Err;
    }
    // Out and Err collect the text of all runs on one fixture; a test that needs only the latest
    // run's text has to clear them.
    int Run(const Args& A) { return RunCommand(A, Platform); }
    // Stores a record in a section of the settings file.
    void Store(const TVetraSetting& S, const std::string& Section) {
        // A store object made for this call alone, so tests pass settings to the command through
        // the file and not through shared memory.
        TIniFileStore store(Ini);
        StoreSettings(store, S, Section);
    }
    TVetraSetting Load(const std::string& Section) {
        TIniFileStore store(Ini);
        TVetraSetting s;
        LoadSettings(store, s, Section);
        return s;
    }

    // Dir has to stay the first member: members are initialised in this order, and Plugin and Ini
    // are both made from it.
    testing::TTempDir Dir;
    std::string Plugin;
    std::string Ini;
    testing::TRecordingUi Ui;
    testing::TPlatformDecoder Decoder;
    std::ostringstream Out;
    std::ostringstream Err;
    TCommandPlatform Platform{};
};

TEST(CommandTest, HelpAndVersion) {
    TCommandFixture f;
    EXPECT_EQ(f.Run({"--version"}), 0);
    EXPECT_EQ(f.Out.str(), "Sorvane ver1.11\n");
    EXPECT_EQ(f.Run({"--help"}), 0);
    // Out still begins with the version line, so the help text is searched for anywhere.
    EXPECT_NE(f.Out.str().find("--apply [--preset NAME] [--store FILE] PLUGIN_FILE"), std::string::npos);
    EXPECT_TRUE(f.Err.str().empty());
}

TEST(CommandTest, PlotDrawsWithoutWritingTheSongOrTheStore) {
    TCommandFixture f;
    // The name "-" sends the picture to standard output.
    EXPECT_EQ(f.Run({"--plot", "-", f.Plugin}), 0) << f.Err.str();
    // rfind with position 0 can match only at the start, so this is a prefix test; the tests below
    // use the same form.
    EXPECT_EQ(f.Out.str().rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_NE(f.Out.str().find(">ka</text>"), std::string::npos) << "the lyrics are drawn";
    EXPECT_EQ(f.Run({"--plot", (f.Dir.Path / "p.svg").u8string(), f.Plugin}), 0) << f.Err.str();
    // Out holds the first run's picture plus anything the second run printed, so this one
    // comparison shows that both pictures are equal and that plotting to a file prints nothing.
    EXPECT_EQ(f.Dir.Read("p.svg"), f.Out.str());
    EXPECT_EQ(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile());
    EXPECT_FALSE(FileExists(f.Ini)) << "the store is only read";

    // The picture's path is the song's own, which is refused as a usage error before either is
    // opened for writing.
    EXPECT_EQ(f.Run({"--plot", f.Plugin, f.Plugin}), 2) << "never over the song";
    EXPECT_EQ(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile());
}

// A mistyped folder is the user's error to mend: the message names the
// picture asked for, not the hidden temporary file that could not be made.
TEST(CommandTest, PlotIntoAMissingFolderNamesThePicture) {
    TCommandFixture f;
    const std::string out = (f.Dir.Path / "nowhere" / "p.svg").u8string();
    // Status 1 and not 2: the command line itself is well formed, only the path cannot be used.
    EXPECT_EQ(f.Run({"--plot", out, f.Plugin}), 1);
    EXPECT_NE(f.Err.str().find("\"" + out + "\" を作れません"), std::string::npos) << f.Err.str();
    EXPECT_EQ(f.Err.str().find(".sorvane-"), std::string::npos) << f.Err.str();
    EXPECT_EQ(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile());
}

TEST(CommandTest, UsageErrorsExitWithTwoAndTouchNothing) {
    // Covers no arguments at all, an unknown option, an option without a value or with an empty
    // one, an option given twice, two modes at once, no plug-in file, and a file where the mode
    // takes none.
    const Args cases[] = {
        {},
        {"--apply"},
        {"--bogus"},
        {"--apply", "--preset"},
        {"--apply", "--preset=", "plugin.tmp"},
        {"--apply", "--store", "a.ini", "--store", "b.ini", "plugin.tmp"},
        {"--list-presets", "plugin.tmp"},
        {"--help", "--version"},
        {"--plot"},
        {"--plot", "out.svg"},
        {"--plot=", "plugin.tmp"},
        {"--plot", "-", "--preset"},
    };
    for (const Args& a : cases) {
        TCommandFixture f;
        EXPECT_EQ(f.Run(a), 2) << ::testing::PrintToString(a);
        // The usage text has to go to standard error, as standard output may be carrying a picture
        // or a list.
        EXPECT_NE(f.Err.str().find("Usage:"), std::string::npos) << ::testing::PrintToString(a);
        EXPECT_EQ(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile());
        EXPECT_FALSE(FileExists(f.Ini));
    }
}

TEST(CommandTest, ApplyTunesTheFileWithNowAndPrintsOneSummaryLine) {
    TCommandFixture f;
    EXPECT_EQ(f.Run({"--apply", "--store", f.Ini, f.Plugin}), 0) << f.Err.str();
    // There is no settings file, so the defaults decide the nine passes. Only the start is
    // compared, because the time at the end of the line differs from run to run.
    EXPECT_EQ(f.Out.str().rfind("tuned 6 notes, 9 passes, ", 0), 0u) << f.Out.str();
    // The first line break being the last character shows that there is exactly one line.
    EXPECT_EQ(f.Out.str().find('\n'), f.Out.str().size() - 1) << "one line";
    EXPECT_TRUE(f.Err.str().empty()) << f.Err.str();
    EXPECT_NE(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile());
    EXPECT_FALSE(FileExists(f.Ini)) << "a run without a window stores nothing";
    EXPECT_TRUE(f.Ui.Events.empty()) << "no message box without a window";
}

// The summary line says when the song went without its voicebank; the
// VoiceDir that a host wrote in its own form reaches the scan resolved.
TEST(CommandTest, TheSummarySaysWhenNoVoicebankWasRead) {
    struct TCase {
        const char* Proves;
        std::string VoiceDir;  // as written in the file
        std::string Said;      // what follows the counts; empty: nothing
    };
    const TCase cases[] = {
        {"no VoiceDir line value", "", "; no voicebank was read: the file names no VoiceDir"},
        {"a folder that is not there", "/nowhere/bank", "; no voicebank was read from VoiceDir \"/nowhere/bank\""},
        {"a bank in the host's own form", "host:/bank", ""},
    };
    const std::string bank = (std::filesystem::u8path(SORVANE_FIXTURES) / "voice" / "tiny").u8string();
    // The resolver outlives the fixtures, so it must be reset even when ASSERT_NE leaves the test
    // early; a destructor does that. The scope is declared after bank and so destroyed before it,
    // which means the resolver is gone before the string it refers to.
    struct TResolverScope {
        ~TResolverScope() { SetHostPathResolver(nullptr); }
    } scope;
    SetHostPathResolver([&](const std::string& Path) { return Path == "host:/bank" ? bank : Path; });
    for (const TCase& c : cases) {
        TCommandFixture f;
        std::string file = testing::SmallPluginFile();
        // Nine is the length of "VoiceDir=" and no characters are replaced, so the value is
        // inserted right behind the key; an empty value leaves the file as it was.
        file.replace(file.find("VoiceDir=") + 9, 0, c.VoiceDir);
        const std::string plugin = f.Dir.Write("plugin.tmp", file);
        EXPECT_EQ(f.Run({"--apply", "--store", f.Ini, plugin}), 0) << c.Proves << f.Err.str();
        const std::string out = f.Out.str();
        const std::size_t ms = out.find(" ms");
        // The time taken varies, so only what follows " ms" is compared, line break included.
        // Without this check npos + 3 would wrap round to 2 and the comparison would look at the
        // wrong part.
        ASSERT_NE(ms, std::string::npos) << c.Proves << out;
        EXPECT_EQ(out.substr(ms + 3), c.Said + "\n") << c.Proves;
    }
}

// The real program ends its process where the platform's hook is called:
// by then the song or picture is written and every line is out; a refused
// run returns as before. The platform hears when the load is over, before
// anything is tuned or drawn.
TEST(CommandTest, AFinishedHeadlessRunEndsThroughThePlatformWithAllWritten) {
    struct TCase {
        const char* Proves;
        bool Plot;
        std::vector<std::string> Extra;
        int Status;
        bool Ended;
    };
    const TCase cases[] = {
        {"a tuned song", false, {}, 0, true},
        {"a picture", true, {}, 0, true},
        {"a refusal", false, {"--preset", "missing"}, 1, false},
    };
    for (const TCase& c : cases) {
        TCommandFixture f;
        const std::string svg = (f.Dir.Path / "p.svg").u8string();
        // Filled in by the hooks while the run is under way, because the files alone cannot tell
        // afterwards whether they were written before or after the hook was called.
        struct TAtEnd {
            int Calls = 0;
            int Status = -1;
            std::string Out, Song, Picture;
            int LoadsDone = 0;
            bool UntouchedAtLoadEnd = false;
        } end;
        f.Platform.KeepFreedMemory = [&] {
            ++end.LoadsDone;
            // Both conditions count: the song is still as loaded and the picture has not been
            // started.
            end.UntouchedAtLoadEnd = f.Dir.Read("plugin.tmp") == testing::SmallPluginFile() && !FileExists(svg);
        };
        // This hook returns instead of ending the process, so Run comes back with a status and the
        // state it saw can be compared with the final one.
        f.Platform.EndProcess = [&](int Status) {
            ++end.Calls;
            end.Status = Status;
            end.Out = f.Out.str();
            end.Song = f.Dir.Read("plugin.tmp");
            end.Picture = FileExists(svg) ? f.Dir.Read("p.svg") : std::string();
        };
        Args args = c.Plot ? Args{"--plot", svg} : Args{"--apply"};
        args.insert(args.end(), c.Extra.begin(), c.Extra.end());
        args.push_back(f.Plugin);
        EXPECT_EQ(f.Run(args), c.Status) << c.Proves << f.Err.str();
        EXPECT_EQ(end.Calls, c.Ended ? 1 : 0) << c.Proves;
        // A refused run does not reach the hook, so its snapshot is still blank and there is
        // nothing more to compare.
        if (!c.Ended) continue;
        EXPECT_EQ(end.LoadsDone, 1) << c.Proves;
        EXPECT_TRUE(end.UntouchedAtLoadEnd) << c.Proves;
        EXPECT_EQ(end.Status, 0) << c.Proves;
        // Equal texts mean that nothing was printed once the hook had been called; the next line
        // says the same of the song.
        EXPECT_EQ(end.Out, f.Out.str()) << c.Proves << ": everything was printed before the end";
        EXPECT_EQ(end.Song, f.Dir.Read("plugin.tmp")) << c.Proves;
        // Compares two truth values: the song must have changed when it was tuned and must not
        // have changed when it was only drawn.
        EXPECT_EQ(end.Song != testing::SmallPluginFile(), !c.Plot) << c.Proves;
        if (c.Plot) EXPECT_NE(end.Picture.find("<svg "), std::string::npos) << c.Proves;
        else EXPECT_EQ(end.Out.rfind("tuned 6 notes, ", 0), 0u) << c.Proves;
    }
}

TEST(CommandTest, ApplyWithAPresetUsesItAsReadingItWould) {
    TCommandFixture f;
    TVetraSetting preset = DefaultSettings("1");
    preset.SettingName = "soft";
    // Two switches are off in the preset, and the count expected below falls from 9 to 7. "Now"
    // gets a different switch turned off, so that the two records differ in what they run.
    preset.UsePitch = false;
    preset.UseEnvDiff = false;
    f.Store(preset, "1");
    TVetraSetting now = DefaultSettings("Now");
    now.UseEnvLong = false;
    f.Store(now, "Now");
    // Kept as raw text, so the comparison after the run notices any rewriting of the file and not
    // just changed values.
    const std::string stored = f.Dir.Read("s.ini");
    EXPECT_EQ(f.Run({"--apply", "--preset", "soft", f.Plugin}), 0) << f.Err.str();  // the default store
    EXPECT_EQ(f.Out.str().rfind("tuned 6 notes, 7 passes, ", 0), 0u) << f.Out.str();
    EXPECT_EQ(f.Dir.Read("s.ini"), stored) << "the dialog's \"Now\" stays, and section \"0\" is not written";

    // The first run has filled Out and tuned the file; both are put back, because the prefix test
    // needs a blank stream and the counts an untuned song.
    f.Out.str("");
    f.Dir.Write("plugin.tmp", testing::SmallPluginFile());
    EXPECT_EQ(f.Run({"--apply", "--preset", kDefaultPresetName, f.Plugin}), 0) << f.Err.str();
    EXPECT_EQ(f.Out.str().rfind("tuned 6 notes, 9 passes, ", 0), 0u) << "the factory settings, without section \"0\"";
}

TEST(CommandTest, RefusedInputExitsWithOneAndLeavesTheFile) {
    // File and Settings are both the input and the expected result: whatever the run was given
    // must still be there unchanged at the end.
    struct TCase {
        const char* Proves;
        std::string File;          // the plug-in file's content; empty: no file
        std::string Settings;      // the settings file's content; empty: none
        std::vector<std::string> Extra;
        const char* Said;          // part of what standard error says
    };
    std::string damaged = testing::SmallPluginFile();
    // Replaces the seven characters of the header by six, which takes away only the closing
    // bracket and keeps the line count, so the message can be checked for the line it names.
    damaged.replace(damaged.find("[#0003]"), 7, "[#0003");
    const TCase cases[] = {
        {"a missing file", "", "", {}, "no plug-in file"},
        {"a tempo of 0", testing::SmallPluginFile("0"), "", {}, "Tempo"},
        {"a value that does not convert", testing::SmallPluginFile("fast"), "", {}, "Tempo"},
        {"a header without its \"]\" amid the selection", damaged, "", {}, "21 行目: 見出し \"[#0003\""},
        {"両裾 of 0", testing::SmallPluginFile(), "[Now]\nEnvPhraseMinVol=0\n", {}, "両裾は1%以上にしてください。"},
        {"a store that does not parse", testing::SmallPluginFile(), "[Now\n", {}, "s.ini"},
        {"an unknown preset", testing::SmallPluginFile(), "", {"--preset", "nobody"}, "プリセットが見つかりません。"},
    };
    for (const TCase& c : cases) {
        TCommandFixture f;
        // The fixture has already written a plug-in file, so it is removed first; an empty File
        // then really means that there is none.
        std::filesystem::remove(std::filesystem::u8path(f.Plugin));
        if (!c.File.empty()) f.Dir.Write("plugin.tmp", c.File);
        if (!c.Settings.empty()) f.Dir.Write("s.ini", c.Settings);
        Args a = {"--apply", "--store", f.Ini};
        a.insert(a.end(), c.Extra.begin(), c.Extra.end());
        a.push_back(f.Plugin);
        // These command lines are all well formed, so the status is 1 for refused input and not 2
        // for wrong usage.
        EXPECT_EQ(f.Run(a), 1) << c.Proves;
        EXPECT_NE(f.Err.str().find(c.Said), std::string::npos) << c.Proves << ": " << f.Err.str();
        EXPECT_TRUE(f.Out.str().empty()) << c.Proves;
        // An empty expected text stands for no file, so this relies on Read returning an empty
        // string when there is none.
        EXPECT_EQ(f.Dir.Read("plugin.tmp"), c.File) << c.Proves;
        EXPECT_EQ(f.Dir.Read("s.ini"), c.Settings) << c.Proves;
    }
}

// A run without a window only reads the store: it makes neither the store's
// folder nor a lock file, and works where nothing may be written.
TEST(CommandTest, RunsWithoutAWindowCreateNothingBesideTheStore) {
    const Args modes[] = {{"--apply"}, {"--plot", "-"}, {"--list-presets"}};
    for (const Args& mode : modes) {
        // Without a store the folder must not appear; with one it exists beforehand, so there the
        // lock file is what to look for.
        for (const bool stored : {false, true}) {
            TCommandFixture f;
            const std::string folder = f.Dir.File("config");
            const std::string ini = f.Dir.File("config/s.ini");
            if (stored) f.Dir.Write("config/s.ini", "[Now]\nSettingName=mine\n");
            Args a = mode;
            a.insert(a.end(), {"--store", ini});
            // --list-presets takes no plug-in file; giving one would be a usage error.
            if (mode[0] != "--list-presets") a.push_back(f.Plugin);
            const std::string what = mode[0] + (stored ? " on a store" : " without a store");
            EXPECT_EQ(f.Run(a), 0) << what << ": " << f.Err.str();
            // The folder may exist only if the test itself made it by writing the settings file.
            EXPECT_EQ(std::filesystem::exists(std::filesystem::u8path(folder)), stored) << what;
            if (stored) {
                EXPECT_FALSE(FileExists(ini + ".lock")) << what;
            }
        }
    }
#ifndef _WIN32
    TCommandFixture f;
    f.Dir.Write("config/s.ini", "[Now]\nSettingName=mine\n");
    // The settings file has to be written before the folder is locked. The lock is declared after
    // the fixture and so is released first, before the temporary folder goes.
    const testing::TReadOnlyFolder locked(f.Dir.Path / "config");
    EXPECT_EQ(f.Run({"--apply", "--store", f.Dir.File("config/s.ini"), f.Plugin}), 0) << f.Err.str();
    EXPECT_NE(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile()) << "tuned with a store nobody may write";
#endif
}

// A value the store could not take again (a bare CR typed into the file) no
// longer fails the run after the song was written: nothing is stored.
TEST(CommandTest, AStoredValueThatCouldNotBeStoredAgainStillTunesAndStaysAsItWas) {
    TCommandFixture f;
    // The carriage return stands inside the value with no line feed after it, so it is not part of
    // a line end.
    const std::string settings = "[Now]\nSettingName=a\rb\n";
    f.Dir.Write("s.ini", settings);
    EXPECT_EQ(f.Run({"--apply", "--store", f.Ini, f.Plugin}), 0) << f.Err.str();
    EXPECT_NE(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile());
    EXPECT_EQ(f.Dir.Read("s.ini"), settings);
}

// Whatever stands at the path, a device or a pipe is never read as a file
// nor written over: as the store, as the plug-in file, as the picture.
TEST(CommandTest, SomethingThatIsNoRegularFileIsRefusedAsStorePluginFileAndPicture) {
    // Make is a function because the path may have to lie in the fixture's own folder, which is
    // new for each combination.
    struct TSpecial {
        const char* What;
        std::function<std::string(const testing::TTempDir&)> Make;  // its path
    };
    const TSpecial specials[] = {
#ifdef _WIN32
        {"NUL", [](const testing::TTempDir&) { return std::string("NUL"); }},
        {"CON", [](const testing::TTempDir&) { return std::string("CON"); }},
        {"COM1", [](const testing::TTempDir&) { return std::string("com1"); }},
        {"\\\\.\\NUL", [](const testing::TTempDir&) { return std::string("\\\\.\\NUL"); }},
        // A reserved name with an extension, in a folder, as Wine and
        // Windows up to 10 read it: the device.
        {"nul.txt", [](const testing::TTempDir& Dir) { return Dir.File("nul.txt"); }},
        {"Aux.ini", [](const testing::TTempDir& Dir) { return Dir.File("Aux.ini"); }},
#else
        {"a pipe",
         [](const testing::TTempDir& Dir) {
             // Opening a pipe for reading normally waits for a writer, so a run that treated it as
             // a file would hang here instead of failing an expectation.
             const std::string pipe = Dir.File("pipe");
             EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
             return pipe;
         }},
#endif
    };
    const char* const roles[] = {"store", "plug-in file", "picture"};
    for (const TSpecial& special : specials) {
        // The roles are copied into std::string so that == below compares the text and not the
        // pointers.
        for (const std::string role : roles) {
            TCommandFixture f;
            const std::string path = special.Make(f.Dir);
            // The special path takes one role at a time while the other paths stay ordinary, so
            // the refusal can only be due to that role.
            const Args a = role == "store"          ? Args{"--apply", "--store", path, f.Plugin}
                           : role == "plug-in file" ? Args{"--apply", "--store", f.Ini, path}
                                                    : Args{"--plot", path, "--store", f.Ini, f.Plugin};
            const std::string what = std::string(special.What) + " as " + role;
            EXPECT_EQ(f.Run(a), 1) << what;
            EXPECT_NE(f.Err.str().find("\"" + path + "\" は通常のファイルでは"), std::string::npos)
                << what << ": " << f.Err.str();
            EXPECT_EQ(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile()) << what;
            // The folder's whole content is compared, so a leftover temporary file, lock or
            // settings file would show up. It is sorted because a directory iterator promises no
            // order.
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(f.Dir.Path))
                left.push_back(entry.path().filename().u8string());
            std::sort(left.begin(), left.end());
#ifdef _WIN32
            EXPECT_EQ(left, (std::vector<std::string>{"plugin.tmp"})) << what << ": nothing made";
#else
            EXPECT_EQ(left, (std::vector<std::string>{"pipe", "plugin.tmp"})) << what << ": nothing made";
            // The name alone would not show that the pipe had been replaced by a regular file.
            EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::u8path(path))) << what;
#endif
        }
    }
}

TEST(CommandTest, AFileWithoutSelectedNotesIsNothingToTune) {
    TCommandFixture f;
    // Holds a settings section and no note section. Having nothing to do is not an error: the
    // status is 0 and the file stays byte for byte the same.
    const std::string file = "[#SETTING]\r\nTempo=120\r\n";
    f.Dir.Write("plugin.tmp", file);
    EXPECT_EQ(f.Run({"--apply", "--store", f.Ini, f.Plugin}), 0);
    EXPECT_EQ(f.Out.str(), "nothing to tune\n");
    EXPECT_EQ(f.Dir.Read("plugin.tmp"), file);
}

TEST(CommandTest, SeveralArgumentsThatNameNoFileAreJoinedByBlanks) {
    TCommandFixture f;
    f.Dir.Write("my  song/take 1.tmp", testing::SmallPluginFile());
    // The folder argument ends in a blank and joining adds another, so "my ", "song/take" and
    // "1.tmp" give "my  song/take 1.tmp" with its two blanks in the middle.
    const std::string folder = (f.Dir.Path / "my ").u8string();
    EXPECT_EQ(f.Run({"--apply", "--store", f.Ini, folder, "song/take", "1.tmp"}), 0) << f.Err.str();
    EXPECT_NE(f.Dir.Read("my  song/take 1.tmp"), testing::SmallPluginFile());

    // Joining is only tried when the first argument names no file; here it does, so the second is
    // one too many.
    EXPECT_EQ(f.Run({"--apply", "--store", f.Ini, f.Plugin, "extra"}), 2) << "the first names a file";
}

TEST(CommandTest, AFileAloneOpensTheDialogWhereThereIsOne) {
    TCommandFixture f;
    // The fixture sets no ShowDialog, which stands for a build without a window; the message then
    // has to point to --apply.
    EXPECT_EQ(f.Run({f.Plugin}), 2) << "no window in this build";
    EXPECT_NE(f.Err.str().find("--apply"), std::string::npos);

    std::vector<std::pair<std::string, int>> shown;  // the document's path and selected notes
    f.Platform.ShowDialog = [&](TForm1& Form) {
        shown.emplace_back(Form.Notes->FilePath, Form.Notes->Count);
        EXPECT_EQ(Form.cb_Preset.Text, "Now") << "FormCreate has run";
        // Button2 closes the form without tuning, as the unchanged file at the end shows. The 3
        // below would come through as the run's status if the form had not asked to close.
        Form.ButtonClicked(Form.IndexOf("Button2"));
        return Form.CloseRequested() ? 0 : 3;
    };
    EXPECT_EQ(f.Run({f.Plugin}), 0);
    // "plu" and "gin.tmp" join to "plu gin.tmp", which does not exist. The dialog still opens,
    // with no notes, and the user gets a warning that names the joined path.
    const std::string part = (f.Dir.Path / "plu").u8string();
    EXPECT_EQ(f.Run({part, "gin.tmp"}), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::make_pair(f.Plugin, 6));
    EXPECT_EQ(shown[1], std::make_pair(part + " gin.tmp", 0)) << "joined, and no such file";
    // Two runs but one event: opening the existing file has to stay silent.
    ASSERT_EQ(f.Ui.Events.size(), 1u);
    EXPECT_EQ(f.Ui.Events[0].rfind("warn:データがありません。\n\"" + part + " gin.tmp\" が見つかりません。", 0), 0u)
        << f.Ui.Events[0];
    EXPECT_EQ(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile());
}

// Started for the window where there is no display: the form is never made,
// so neither the file nor the store is touched, and the user learns of --apply.
TEST(CommandTest, NoDisplayForTheWindowNamesApplyAndTouchesNothing) {
    TCommandFixture f;
    int shown = 0;
    // The comma operator counts the call and then returns 0 as the dialog's status.
    f.Platform.ShowDialog = [&](TForm1&) { return ++shown, 0; };
    f.Platform.OpenDisplay = [] { return false; };
    EXPECT_EQ(f.Run({f.Plugin}), 2);
    EXPECT_EQ(shown, 0);
    EXPECT_NE(f.Err.str().find("display"), std::string::npos) << f.Err.str();
    EXPECT_NE(f.Err.str().find("--apply"), std::string::npos) << f.Err.str();
    EXPECT_TRUE(f.Ui.Events.empty());
    EXPECT_FALSE(FileExists(f.Ini));
    EXPECT_EQ(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile());

    // The same fixture with a display now opens the dialog, so the earlier refusal was due to the
    // display alone.
    f.Platform.OpenDisplay = [] { return true; };
    EXPECT_EQ(f.Run({f.Plugin}), 0);
    EXPECT_EQ(shown, 1);
}

// Where the window is a program of its own, the run is handed to it only
// for the dialog and only once the command line has been checked; one that
// cannot be started is an error that touches nothing.
TEST(CommandTest, AWindowProgramOfItsOwnGetsOnlyTheDialogRun) {
    TCommandFixture f;
    int started = 0;
    // The return type is spelled out because a body that only throws would be deduced to return
    // void, which does not fit a hook that yields a bool.
    f.Platform.OpenDisplay = [&]() -> bool {
        ++started;
        throw std::runtime_error("the settings window is missing: there is no \"/x/sorvane-window\"");
    };
    // Neither a wrong command line nor a mode without a dialog may start the window program, so
    // the count is checked only after both runs.
    EXPECT_EQ(f.Run({"--store", f.Ini, f.Plugin, "extra"}), 2) << "more than one plug-in file";
    EXPECT_EQ(f.Run({"--list-presets", "--store", f.Ini}), 0);
    EXPECT_EQ(started, 0);
    // No ShowDialog is set, yet the status is 1 and not 2: OpenDisplay is asked first, and its
    // exception ends the run with the text on standard error after "sorvane: ".
    EXPECT_EQ(f.Run({"--store", f.Ini, f.Plugin}), 1);
    EXPECT_EQ(started, 1);
    EXPECT_NE(f.Err.str().find("sorvane: the settings window is missing: there is no \"/x/sorvane-window\"\n"),
              std::string::npos)
        << f.Err.str();
    EXPECT_TRUE(f.Ui.Events.empty());
    EXPECT_FALSE(FileExists(f.Ini));
    EXPECT_EQ(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile());
}

// An error while the dialog is being prepared is shown, and the dialog opens
// all the same: OK then stores sound settings over a damaged "Now".
TEST(CommandTest, AStoreErrorAtStartIsShownAndTheDialogStillOpens) {
    TCommandFixture f;
    // "yes" is not a value the switch can be read from, so loading "Now" fails while the form is
    // being prepared.
    f.Dir.Write("s.ini", "[Now]\nSettingName=mine\nUseEnvBoin=yes\n");
    int shown = 0;
    f.Platform.ShowDialog = [&](TForm1& Form) {
        ++shown;
        EXPECT_EQ(Form.Notes->Count, 6);
        // Button1 is OK here: it tunes the file and stores the settings, which the checks after
        // the run look for.
        Form.ButtonClicked(Form.IndexOf("Button1"));
        return Form.CloseRequested() ? 0 : 3;
    };
    EXPECT_EQ(f.Run({"--store", f.Ini, f.Plugin}), 0);
    EXPECT_EQ(shown, 1);
    // Exactly one message is expected, naming the key at fault; storing on OK must not add a
    // second.
    ASSERT_EQ(f.Ui.Events.size(), 1u);
    EXPECT_NE(f.Ui.Events[0].find("UseEnvBoin"), std::string::npos) << f.Ui.Events[0];
    EXPECT_NE(f.Dir.Read("plugin.tmp"), testing::SmallPluginFile()) << "OK tuned the file";
    // Load reads the settings file again, so this checks what OK wrote and not the state of the
    // form.
    EXPECT_TRUE(f.Load("Now").UseEnvBoin) << "the switch is stored as a number again";
}

TEST(CommandTest, ListPresetsPrintsTheNamesInOrder) {
    TCommandFixture f;
    for (const char* name : {"A", "歌 2"}) {
        TVetraSetting s = DefaultSettings("x");
        s.SettingName = name;
        // name is a plain pointer, so the comparison goes through std::string to compare the text.
        // The two records land in sections "1" and "2".
        f.Store(s, name == std::string("A") ? "1" : "2");
    }
    EXPECT_EQ(f.Run({"--list-presets", "--store", f.Ini}), 0);
    // The default preset comes first although the test stored only two records; those follow in
    // the order of their sections.
    EXPECT_EQ(f.Out.str(), "デフォルト\nA\n歌 2\n");
}

}  // namespace
}  // namespace sorvane
