#include "app/command.h"

#include <filesystem>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "app/form.h"
#include "app/ini_file_store.h"
#include "app/settings.h"
#include "app/stream_ui.h"
#include "document/file_io.h"
#include "document/host_path.h"
#include "document/notes.h"
#include "preview/svg_plot.h"

namespace sorvane {

namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  sorvane [--store FILE] PLUGIN_FILE\n"
    "      Open the settings dialog on the plug-in file that the host passes.\n"
    "  sorvane --apply [--preset NAME] [--store FILE] PLUGIN_FILE\n"
    "      Tune the plug-in file without a window, with the settings of the last\n"
    "      confirmed run (\"Now\") or of the preset NAME, and print one summary line.\n"
    "  sorvane --plot OUT.svg [--preset NAME] [--store FILE] PLUGIN_FILE\n"
    "      Draw the phrase as loaded and as the settings would tune it into the SVG\n"
    "      file OUT.svg (\"-\" for standard output); the plug-in file and the\n"
    "      settings stay untouched.\n"
    "  sorvane --list-presets [--store FILE]\n"
    "      Print the names of the presets, one a line.\n"
    "  sorvane --help | --version\n"
    "\n"
    "  --store FILE  keep the settings in the INI file FILE instead of the user's own store\n"
    "\n"
    "--apply only reads the settings: it stores neither \"Now\" nor the default preset.\n"
    "Exit status: 0 done (also when there is nothing to tune), 1 input refused\n"
    "(the plug-in file and the settings are left untouched), 2 usage error.\n";

// A command line that cannot be run as given.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TOptions {
    std::string Mode;  // "--apply", "--plot", "--list-presets", or empty for the dialog
    std::string PlotFile;  // --plot: the SVG file, "-" for standard output
    bool HasPreset = false;
    std::string Preset;
    std::string Store;
    std::vector<std::string> Files;
};

bool IsOption(const std::string& Arg) { return Arg.size() > 2 && Arg.compare(0, 2, "--") == 0; }

// "--name VALUE" or "--name=VALUE"; Index moves past what was taken.
bool TakeValue(const std::vector<std::string>& Args, std::size_t& Index, const std::string& Name,
               std::string& Value, bool& Seen) {
    const std::string& arg = Args[Index];
    const bool joined = arg.compare(0, Name.size() + 1, Name + "=") == 0;
    if (arg != Name && !joined) return false;
    if (Seen) throw TUsageError(Name + " is given twice");
    Seen = true;
    if (joined) {
        Value = arg.substr(Name.size() + 1);
    } else {
        if (Index + 1 >= Args.size()) throw TUsageError(Name + " needs a value");
        Value = Args[++Index];
    }
    return true;
}

TOptions Parse(const std::vector<std::string>& Args) {
    TOptions o;
    std::size_t i = 0;
    bool plotSeen = false;
    if (!Args.empty() && (Args[0] == "--apply" || Args[0] == "--list-presets")) {
        o.Mode = Args[i++];
    } else if (!Args.empty() && TakeValue(Args, i, "--plot", o.PlotFile, plotSeen)) {
        o.Mode = "--plot";
        ++i;
        if (o.PlotFile.empty()) throw TUsageError("--plot needs a file name or -");
    }
    bool storeSeen = false;
    bool optionsEnd = false;
    for (; i < Args.size(); ++i) {
        const std::string& arg = Args[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && TakeValue(Args, i, "--store", o.Store, storeSeen)) {
        } else if (!optionsEnd && (o.Mode == "--apply" || o.Mode == "--plot") &&
                   TakeValue(Args, i, "--preset", o.Preset, o.HasPreset)) {
        } else if (!optionsEnd && IsOption(arg)) {
            throw TUsageError("unknown option " + arg);
        } else {
            o.Files.push_back(arg);
        }
    }
    if (o.Mode == "--list-presets" && !o.Files.empty()) throw TUsageError("--list-presets takes no file");
    if (!o.Mode.empty() && o.Mode != "--list-presets" && o.Files.empty())
        throw TUsageError(o.Mode + " needs a plug-in file");
    if (o.HasPreset && o.Preset.empty()) throw TUsageError("--preset needs a name");
    return o;
}

// Older hosts pass a path with blanks unquoted, as several arguments.
// A host on Linux or macOS passes a Unix path.
std::string PluginPath(const std::vector<std::string>& Files) {
    if (Files.empty()) return std::string();
    if (Files.size() == 1) return ResolveHostPath(Files[0]);
    if (FileExists(ResolveHostPath(Files[0]))) throw TUsageError("more than one plug-in file");
    std::string joined = Files[0];
    for (std::size_t i = 1; i < Files.size(); ++i) joined += " " + Files[i];
    return ResolveHostPath(joined);
}

std::unique_ptr<TSettingsStore> MakeStore(const TOptions& Options, const TCommandPlatform& Platform) {
    if (!Options.Store.empty()) return std::make_unique<TIniFileStore>(ResolveHostPath(Options.Store));
    if (!Platform.MakeDefaultStore) throw std::runtime_error("no settings store on this system; use --store FILE");
    return Platform.MakeDefaultStore();
}

// The store of a run without a window: read, and nothing made or written
// (not even a lock file), so it works where the settings cannot be written.
std::unique_ptr<TSettingsStore> ReadOnlyStore(const TOptions& Options, const TCommandPlatform& Platform) {
    std::unique_ptr<TSettingsStore> store = MakeStore(Options, Platform);
    store->MakeReadOnly();
    return store;
}

int ListPresetNames(const TOptions& Options, const TCommandPlatform& Platform) {
    const std::unique_ptr<TSettingsStore> store = ReadOnlyStore(Options, Platform);
    // Section "0" is rebuilt as the default preset at every start of the dialog.
    std::ostringstream names;
    names << kDefaultPresetName << '\n';
    TStoreSession session(*store);
    TVetraSetting scratch;
    for (int n = 1; store->SectionExists(std::to_string(n)); ++n) {
        ReadSettings(*store, scratch, std::to_string(n));
        names << scratch.SettingName << '\n';
    }
    *Platform.Out << names.str();
    return kExitOk;
}

std::string Summary(const TForm1& Form) {
    const TRunReport& run = Form.LastRun();
    std::ostringstream line;
    line << "tuned " << run.NotesTuned << (run.NotesTuned == 1 ? " note, " : " notes, ") << run.Passes.size()
         << (run.Passes.size() == 1 ? " pass, " : " passes, ") << std::fixed << std::setprecision(1) << run.ElapsedMs
         << " ms";
    // Without its voicebank a song is tuned differently, and nothing else would show it.
    if (Form.NoVoicebankRead()) {
        const std::string& dir = Form.Notes->VoiceDir;
        if (dir.empty()) line << "; no voicebank was read: the file names no VoiceDir";
        else line << "; no voicebank was read from VoiceDir \"" << dir << "\"";
    }
    return line.str();
}

// A plug-in file that a headless run may read; false (and said why) for a
// missing one or one that is no regular file.
bool ReadablePluginFile(const std::string& Path, const TCommandPlatform& Platform) {
    if (IsSpecialFile(Path)) {
        *Platform.Err << "sorvane: \"" << Path << "\" は通常のファイルではありません。\n";
        return false;
    }
    if (!FileExists(Path)) {
        *Platform.Err << "sorvane: no plug-in file \"" << Path << "\"\n";
        return false;
    }
    return true;
}

// Shows the preset the command line names, if any; false (and said why)
// when there is none of that name.
bool ShowPreset(TForm1& Form, const TOptions& Options, const TCommandPlatform& Platform) {
    if (!Options.HasPreset) return true;
    TVetraSetting preset;
    if (!Form.FindPreset(Options.Preset, preset)) {
        *Platform.Err << "sorvane: プリセットが見つかりません。 \"" << Options.Preset << "\"\n";
        return false;
    }
    Form.SettingToForm(preset);
    return true;
}

// A form without a window that has read the plug-in file and the chosen set
// (the store is only read); null when either was refused, the reason printed.
std::unique_ptr<TForm1> HeadlessForm(TUiServices& Ui, TSettingsStore& Store, const std::string& Path,
                                     const TOptions& Options, const TCommandPlatform& Platform) {
    auto form = std::make_unique<TForm1>(Ui, *Platform.Decoder, Store, Path);
    form->SetHeadless();
    form->FormCreate();
    if (form->LoadFailed() || !ShowPreset(*form, Options, Platform)) return nullptr;
    if (Platform.KeepFreedMemory) Platform.KeepFreedMemory();
    return form;
}

bool SameFile(const std::string& A, const std::string& B) {
    std::error_code ec;
    return !A.empty() && !B.empty() && std::filesystem::equivalent(std::filesystem::u8path(A),
                                                                   std::filesystem::u8path(B), ec);
}

// The end of a run that has done what it was asked: what was printed is
// flushed, and the platform may end the process here.
int Done(const TCommandPlatform& Platform) {
    Platform.Out->flush();
    Platform.Err->flush();
    if (Platform.EndProcess) Platform.EndProcess(kExitOk);
    return kExitOk;
}

// The picture of what the settings would do, drawn without tuning anything:
// the store is only read and the plug-in file only read.
int Plot(const TOptions& Options, const TCommandPlatform& Platform) {
    const std::string path = PluginPath(Options.Files);
    const std::unique_ptr<TSettingsStore> store = ReadOnlyStore(Options, Platform);
    if (!ReadablePluginFile(path, Platform)) return kExitRefused;
    if (Options.PlotFile != "-" && (SameFile(Options.PlotFile, path) || SameFile(Options.PlotFile, Options.Store)))
        throw TUsageError("--plot would overwrite the plug-in file or the settings");
    TStreamUi ui(*Platform.Err);
    const std::unique_ptr<TForm1> form = HeadlessForm(ui, *store, path, Options, Platform);
    if (!form) return kExitRefused;
    const std::string svg = PreviewSvg(form->Preview());
    if (!form->PreviewProblem().empty()) *Platform.Err << "sorvane: " << form->PreviewProblem() << '\n';
    if (Options.PlotFile == "-") *Platform.Out << svg;
    else ReplaceFileAtomically(Options.PlotFile, svg);
    return Done(Platform);
}

int Apply(const TOptions& Options, const TCommandPlatform& Platform) {
    const std::string path = PluginPath(Options.Files);
    const std::unique_ptr<TSettingsStore> store = ReadOnlyStore(Options, Platform);
    if (!ReadablePluginFile(path, Platform)) return kExitRefused;
    TStreamUi ui(*Platform.Err);
    const std::unique_ptr<TForm1> form = HeadlessForm(ui, *store, path, Options, Platform);
    if (!form) return kExitRefused;
    form->Button1Click();
    if (!form->CloseRequested()) return kExitRefused;  // a refusal, printed already
    *Platform.Out << (form->LastRun().Written ? Summary(*form) : "nothing to tune") << '\n';
    return Done(Platform);
}

int OpenDialog(const TOptions& Options, const TCommandPlatform& Platform) {
    if (!Platform.ShowDialog && !Platform.OpenDisplay) {
        *Platform.Err << "sorvane: this build has no window; tune the file with --apply\n" << kUsage;
        return kExitUsage;
    }
    const std::string path = PluginPath(Options.Files);
    const std::unique_ptr<TSettingsStore> store = MakeStore(Options, Platform);
    // Before the form is made: without a window nothing of the start (the
    // rewritten default preset) would be of use.
    if (Platform.OpenDisplay && !Platform.OpenDisplay()) {
        *Platform.Err << NoDisplayMessage();
        return kExitUsage;
    }
    TForm1 form(*Platform.Ui, *Platform.Decoder, *store, path);
    try {
        form.FormCreate();
    } catch (const std::exception& e) {
        // Shown, and the dialog opens all the same, as with any error of a
        // window being created: OK then stores sound settings over a damaged
        // store, which otherwise would lock the user out until it is mended
        // by hand.
        Platform.Ui->Warn(e.what());
    }
    return Platform.ShowDialog(form);
}

}  // namespace

const char* NoDisplayMessage() {
    return "sorvane: the settings window needs a display (X11 or Wayland), and there is none.\n"
           "  To tune the file without a window: sorvane --apply [--preset NAME] PLUGIN_FILE\n";
}

int RunCommand(const std::vector<std::string>& Args, const TCommandPlatform& Platform) {
    std::ostream& err = *Platform.Err;
    try {
        if (Args.size() == 1 && Args[0] == "--help") {
            *Platform.Out << kUsage;
            return kExitOk;
        }
        if (Args.size() == 1 && Args[0] == "--version") {
            *Platform.Out << kFormCaption << '\n';
            return kExitOk;
        }
        const TOptions options = Parse(Args);
        if (options.Mode == "--apply") return Apply(options, Platform);
        if (options.Mode == "--plot") return Plot(options, Platform);
        if (options.Mode == "--list-presets") return ListPresetNames(options, Platform);
        return OpenDialog(options, Platform);
    } catch (const TUsageError& e) {
        err << "sorvane: " << e.what() << "\n" << kUsage;
        return kExitUsage;
    } catch (const std::exception& e) {
        err << "sorvane: " << e.what() << '\n';
        return kExitRefused;
    }
}

}  // namespace sorvane
