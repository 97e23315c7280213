// The program itself, started as the host starts it: wide arguments with
// Japanese and blanks, output through pipes, the dialog for a plain file.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/win32/wide_string.h"
#include "support/two_note_plugin.h"

namespace sorvane::testing {
namespace {

// Where the build puts the program, relative to this test's folder.
std::wstring ProgramPath() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder.resize(folder.rfind(L'\\') + 1);
    return folder + Utf8ToWide(SORVANE_PROGRAM);
}

struct TRun {
    DWORD ExitCode = 0;
    std::string Out;  // standard output and error, as the program wrote them
};

class TChild {
public:
    // Started in WorkingFolder when one is given, as a host starts a plug-in in its own folder.
    explicit TChild(const std::wstring& Arguments, const std::wstring& WorkingFolder = std::wstring()) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        CreatePipe(&Read_, &Write_, &inherit, 0);
        SetHandleInformation(Read_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = Write_;
        startup.hStdError = Write_;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        std::wstring line = L"\"" + ProgramPath() + L"\" " + Arguments;
        Started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  WorkingFolder.empty() ? nullptr : WorkingFolder.c_str(), &startup, &Process_);
        CloseHandle(Write_);
    }
    ~TChild() {
        if (Started_) {
            if (WaitForSingleObject(Process_.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(Process_.hProcess, 99);
            CloseHandle(Process_.hProcess);
            CloseHandle(Process_.hThread);
        }
        CloseHandle(Read_);
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    bool Started() const { return Started_ != FALSE; }
    DWORD ProcessId() const { return Process_.dwProcessId; }

    // Reads the output to its end and waits for the exit.
    TRun Finish() {
        TRun run;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(Read_, buffer, sizeof buffer, &got, nullptr) && got > 0) run.Out.append(buffer, got);
        WaitForSingleObject(Process_.hProcess, 30000);
        GetExitCodeProcess(Process_.hProcess, &run.ExitCode);
        return run;
    }

private:
    HANDLE Read_ = nullptr;
    HANDLE Write_ = nullptr;
    PROCESS_INFORMATION Process_{};
    BOOL Started_ = FALSE;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        Folder = std::wstring(temp) + L"sorvane 歌 " + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(Folder.c_str(), nullptr);
        Plugin = Folder + L"\\プラグイン 1.tmp";
        Store = Folder + L"\\設定.ini";
        std::ofstream(Plugin.c_str(), std::ios::binary) << TwoNotePluginFile();
    }
    void TearDown() override {
        DeleteFileW(Plugin.c_str());
        DeleteFileW(Store.c_str());
        RemoveDirectoryW(Folder.c_str());
    }
    std::string Read(const std::wstring& Path) const {
        std::ifstream file(Path.c_str(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    std::wstring Quoted(const std::wstring& Path) const { return L"\"" + Path + L"\""; }

    std::wstring Folder, Plugin, Store;
};

TEST_F(ProgramTest, VersionAndUsageGoToTheirStreams) {
    TChild version(L"--version");
    ASSERT_TRUE(version.Started());
    const TRun run = version.Finish();
    EXPECT_EQ(0u, run.ExitCode);
    EXPECT_EQ("Sorvane ver1.11\n", run.Out);
    TChild wrong(L"--no-such-option");
    EXPECT_EQ(2u, wrong.Finish().ExitCode);
}

TEST_F(ProgramTest, JapaneseArgumentsReachTheCommandAsUtf8) {
    TChild apply(L"--apply --store " + Quoted(Store) + L" " + Quoted(Plugin));
    const TRun run = apply.Finish();
    EXPECT_EQ(0u, run.ExitCode) << run.Out;
    EXPECT_EQ(0u, run.Out.rfind("tuned 2 notes", 0)) << run.Out;
    EXPECT_NE(TwoNotePluginFile(), Read(Plugin));
    TChild list(L"--list-presets --store " + Quoted(Store));
    EXPECT_EQ("デフォルト\n", list.Finish().Out);
}

// The dialog of the program, found by its caption among the windows.
HWND WaitForDialog(DWORD ProcessId) {
    for (int tries = 0; tries < 300; ++tries) {
        HWND found = nullptr;
        while ((found = FindWindowExW(nullptr, found, L"SorvaneDialog", L"Sorvane ver1.11"))) {
            DWORD owner = 0;
            GetWindowThreadProcessId(found, &owner);
            if (owner == ProcessId && IsWindowVisible(found)) return found;
        }
        Sleep(100);
    }
    return nullptr;
}

TEST_F(ProgramTest, APlainFileOpensTheDialogAndClosingItTouchesNothing) {
    TChild program(L"--store " + Quoted(Store) + L" " + Quoted(Plugin));
    HWND dialog = WaitForDialog(program.ProcessId());
    ASSERT_NE(nullptr, dialog);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, program.Finish().ExitCode);
    EXPECT_EQ(TwoNotePluginFile(), Read(Plugin));
    EXPECT_EQ(std::string::npos, Read(Store).find("[Now]"));
}

// The dialog shows icon 1 of the program (the dialog's tests check that it does).
TEST_F(ProgramTest, CarriesItsIcon) {
    HMODULE file = LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, file);
    EXPECT_NE(nullptr, FindResourceW(file, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON)));
    FreeLibrary(file);
}

// Wine's name of a file for the Unix side: what a host on Linux or macOS hands over.
std::wstring UnixName(const std::wstring& Dos) {
    using TToUnix = char*(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<TToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* unix = toUnix ? toUnix(Dos.c_str()) : nullptr;
    const std::wstring name = unix ? Utf8ToWide(unix) : std::wstring();
    if (unix) HeapFree(GetProcessHeap(), 0, unix);
    return name;
}

std::string ShiftJis(const std::wstring& Text) {
    const int size = WideCharToMultiByte(932, 0, Text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(932, 0, Text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(size - 1));
    return bytes;
}

// OpenUtau on Linux or macOS starts the program through Wine in the
// plug-in's folder, here on C:, with the song's path and its VoiceDir in Unix
// form. OK in the dialog must tune the song with its voicebank, as the same
// song named the Windows way is tuned.
TEST_F(ProgramTest, UnixPathsFromTheHostReachTheSongAndItsVoicebank) {
    if (UnixName(Folder).empty()) GTEST_SKIP() << "Windows itself: no host hands Unix paths";
    const std::wstring bank = Folder + L"\\音源";
    ASSERT_TRUE(CreateDirectoryW(bank.c_str(), nullptr));
    // あ and い with timings of their own (Shift_JIS, as a bank's oto.ini is).
    std::ofstream((bank + L"\\oto.ini").c_str(), std::ios::binary)
        << "a.wav=\x82\xa0,20,60,-200,70,30\r\ni.wav=\x82\xa2,20,60,-200,110,45\r\n";
    const auto song = [&](const std::wstring& VoiceDir) {
        std::string file = TwoNotePluginFile();
        file.replace(file.find("VoiceDir=") + 9, 0, ShiftJis(VoiceDir));
        return file;
    };
    const auto tuned = [&](const std::string& File, const std::wstring& Arguments, bool Dialog) {
        std::ofstream(Plugin.c_str(), std::ios::binary | std::ios::trunc) << File;
        TChild program(Arguments, Folder);
        if (Dialog) {
            HWND dialog = WaitForDialog(program.ProcessId());
            EXPECT_NE(nullptr, dialog);
            if (HWND ok = dialog ? FindWindowExW(dialog, nullptr, L"Button", L"OK") : nullptr)
                PostMessageW(ok, BM_CLICK, 0, 0);
        }
        EXPECT_EQ(0u, program.Finish().ExitCode);
        return Read(Plugin);
    };
    const std::wstring store = L" --store " + Quoted(Store) + L" ";
    const std::string windowsWay = tuned(song(bank), L"--apply" + store + Quoted(Plugin), false);
    const std::string withoutBank = tuned(song(bank + L"\\gone"), L"--apply" + store + Quoted(Plugin), false);
    ASSERT_NE(windowsWay, withoutBank) << "the bank changes nothing: the check below would prove nothing";
    const std::string unixWay = tuned(song(UnixName(bank)), store + Quoted(UnixName(Plugin)), true);
    EXPECT_EQ(windowsWay, unixWay);
    DeleteFileW((bank + L"\\oto.ini").c_str());
    RemoveDirectoryW(bank.c_str());
}

TEST_F(ProgramTest, OkInTheDialogTunesTheFileAndEnds) {
    TChild program(L"--store " + Quoted(Store) + L" " + Quoted(Plugin));
    HWND dialog = WaitForDialog(program.ProcessId());
    ASSERT_NE(nullptr, dialog);
    HWND ok = FindWindowExW(dialog, nullptr, L"Button", L"OK");
    ASSERT_NE(nullptr, ok);
    PostMessageW(ok, BM_CLICK, 0, 0);
    EXPECT_EQ(0u, program.Finish().ExitCode);
    EXPECT_NE(TwoNotePluginFile(), Read(Plugin));
    EXPECT_NE(std::string::npos, Read(Store).find("[Now]"));
}

}  // namespace
}  // namespace sorvane::testing
