#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_store.h"
#include "document/text_decoder.h"
#include "document/ui_services.h"

namespace sorvane {

class TForm1;

// What a platform's entry point hands the command.
struct TCommandPlatform {
    // Opens nothing yet: builds the user's own store (the registry, or the
    // INI file in the user's configuration folder). Called only when no
    // --store FILE is given.
    std::function<std::unique_ptr<TSettingsStore>()> MakeDefaultStore;
    // The dialog's message boxes and beep. Headless runs print instead.
    TUiServices* Ui;
    const TTextDecoder* Decoder;
    std::ostream* Out;  // standard output, UTF-8
    std::ostream* Err;  // standard error, UTF-8
    // Shows the dialog for a form on which FormCreate has run, runs its
    // message loop until the form asks to close and returns the exit status.
    // Empty where this program has no window: a build without a toolkit, or
    // one whose window is a program of its own (see OpenDisplay).
    std::function<int(TForm1&)> ShowDialog;
    // Connects to the window system before the form is made, so that the
    // messages of its start already appear as message boxes; false when
    // there is no display to show the window on. Where the window is a
    // program of its own, starts that program in this one's place instead,
    // and returns only false or throws. On Windows it sets the process's
    // DPI awareness, before the first window.
    std::function<bool()> OpenDisplay;
    // Ends the process with Status once a run without a window has printed
    // all it prints (the streams are flushed) and has closed the store: the
    // system takes back the whole document at once, where freeing it piece
    // by piece would only cost time. Does not return. Empty where the
    // caller goes on after the command (tests, and sanitizer builds, whose
    // leak check runs at the end of the process).
    std::function<void(int Status)> EndProcess;
    // Called once a run without a window has read the song, before the
    // passes: what it frees from then on (the passes' tables, the pieces of
    // the written file) is mostly asked for again, so the platform may keep
    // freed memory for reuse instead of handing it back to the system. Not
    // earlier: during the load that would only add to the peak.
    std::function<void()> KeepFreedMemory;
};

// What the program says when it is to show the window and there is no
// display: the window needs one, and --apply tunes without it.
const char* NoDisplayMessage();

// Exit statuses of the command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // input refused; the plug-in file left untouched
inline constexpr int kExitUsage = 2;

// The program: Args are the command-line arguments after the program's name,
// as UTF-8. Returns the exit status; never throws.
//
//   sorvane [--store FILE] PLUGIN_FILE          the dialog (OpenDisplay, ShowDialog)
//   sorvane --apply [--preset NAME] [--store FILE] PLUGIN_FILE
//                                               tune without a window, with the
//                                               settings of "Now" or of the preset
//   sorvane --plot OUT.svg [--preset NAME] [--store FILE] PLUGIN_FILE
//                                               the picture of what those settings
//                                               would do, as SVG ("-": standard
//                                               output); nothing is written but OUT
//   sorvane --list-presets [--store FILE]       the preset names, one a line
//   sorvane --help | --version
//
// Older hosts pass a path with blanks as several arguments: when there are
// several file arguments and the first names no file, they are joined by
// single blanks.
int RunCommand(const std::vector<std::string>& Args, const TCommandPlatform& Platform);

}  // namespace sorvane
