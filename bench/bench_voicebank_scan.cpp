// Scanning hostile voicebanks: a chain of nested folders (scanned within the
// depth limit as users get it, and with the limit lifted at two depths so that
// the growth shows in the ratio), a bank whose links loop back into itself,
// and a wide bank cut by the folder limit (lowered here to a tenth, as a
// bank as wide as the real limit takes long to write).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "document/voicebank.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* const kOto = "\x82\xA0.wav=\x82\xA0,10,20,-30,50,15\r\n";  // あ in Shift_JIS

// Folders nested Depth deep, an oto.ini in every one.
fs::path WriteDeepBank(const sorvane::testing::TTempDir& Dir, int Depth) {
    const fs::path root = Dir.Path / ("deep" + std::to_string(Depth));
    fs::path p = root;
    for (int i = 0; i < Depth; ++i) p /= "a";
    fs::create_directories(p);
    for (fs::path q = p; q != root.parent_path(); q = q.parent_path()) Dir.Write((q / "oto.ini").lexically_relative(Dir.Path).u8string(), kOto);
    return root;
}

// 100 folders of 10 subfolders each, every subfolder with links back to the
// root and to its parent: without identities the walk would never end.
fs::path WriteLoopingBank(const sorvane::testing::TTempDir& Dir) {
    const fs::path root = Dir.Path / "loops";
    for (int f = 0; f < 100; ++f) {
        for (int s = 0; s < 10; ++s) {
            const fs::path sub = root / ("f" + std::to_string(f)) / ("s" + std::to_string(s));
            fs::create_directories(sub);
            Dir.Write((sub / "oto.ini").lexically_relative(Dir.Path).u8string(), kOto);
            fs::create_directory_symlink(root, sub / "root");
            fs::create_directory_symlink("..", sub / "up");
        }
    }
    return root;
}

// Folders folders side by side, each with an oto.ini.
fs::path WriteWideBank(const sorvane::testing::TTempDir& Dir, int Folders) {
    const fs::path root = Dir.Path / "wide";
    for (int f = 0; f < Folders; ++f) Dir.Write("wide/f" + std::to_string(f) + "/oto.ini", kOto);
    return root;
}

void Scan(const char* What, const fs::path& Bank, int DepthLimit, int FolderLimit = 0) {
    sorvane::testing::TRecordingUi ui;
    sorvane::testing::TPlatformDecoder decoder;
    sorvane::TVoicebank bank;
    if (DepthLimit > 0) bank.ScanLimits.Depth = DepthLimit;
    if (FolderLimit > 0) bank.ScanLimits.Folders = FolderLimit;
    const auto start = Clock::now();
    bank.Load(Bank.u8string(), decoder, ui);
    std::printf("%-44s %9.2f ms, %7zu entries, %s\n", What, MsSince(start), bank.GenonCount(),
                ui.Events.empty() ? "read whole" : "cut, and said so");
}

}  // namespace

int main() {
    sorvane::testing::TTempDir dir;
    const fs::path deepShort = WriteDeepBank(dir, 400);
    const fs::path deepLong = WriteDeepBank(dir, 800);
    const fs::path loops = WriteLoopingBank(dir);
    const fs::path wide = WriteWideBank(dir, 12000);
    std::printf("voicebank scans, three rounds; the unlimited deep scans compare by their ratio\n");
    for (int round = 0; round < 3; ++round) {
        Scan("800 nested folders, depth limit 8", deepLong, 0);
        Scan("400 nested folders, no depth limit", deepShort, 100000);
        Scan("800 nested folders, no depth limit", deepLong, 100000);
        Scan("1000 folders with links looping back", loops, 0);
        Scan("12000 folders side by side, limit 10000", wide, 0, 10000);
    }
    return 0;
}
