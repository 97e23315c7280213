// Loading and saving a generated plug-in file against a generated voicebank,
// at one size and twice that size, so that linear growth shows in the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/notes.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// otoLines entries spread over 10 subfolders; every 5th alias is sung.
std::string WriteVoicebank(const sorvane::testing::TTempDir& dir, int otoLines) {
    const int perFolder = otoLines / 10;
    for (int f = 0; f < 10; ++f) {
        std::string oto;
        for (int i = 0; i < perFolder; ++i) {
            const int id = f * perFolder + i;
            oto += "s" + std::to_string(id) + ".wav=a" + std::to_string(id) + ",10,20,-30," +
                   std::to_string(40 + id % 50) + ",15\r\n";
        }
        dir.Write("voice/sub" + std::to_string(f) + "/oto.ini", oto);
    }
    dir.Write("voice/prefix.map", "C4\t\t_x\r\n");
    return dir.File("voice");
}

std::string WritePluginFile(const sorvane::testing::TTempDir& dir, int notes, int otoLines,
                            const std::string& voiceDir) {
    std::string s = "[#SETTING]\r\nTempo=120.00\r\nVoiceDir=" + voiceDir + "\r\n";
    for (int i = 0; i < notes; ++i) {
        char header[32];
        std::snprintf(header, sizeof header, "[#%04d]\r\n", i);
        s += header;
        s += "Length=240\r\nLyric=" + (i % 7 == 0 ? std::string("R") : "a" + std::to_string((i * 5) % otoLines)) +
             "\r\nNoteNum=" + std::to_string(55 + i % 12) + "\r\nPreUtterance=\r\nIntensity=100\r\n"
             "Envelope=0,5,35,0,100,100,0\r\nPBS=-40;0\r\nPBW=80,40.5\r\nPBY=-2,1\r\nPBM=,s\r\n";
    }
    return dir.Write("plugin.tmp", s);
}

void Run(int notes, int otoLines) {
    sorvane::testing::TTempDir dir;
    const std::string voice = WriteVoicebank(dir, otoLines);
    const std::string path = WritePluginFile(dir, notes, otoLines, voice);
    sorvane::testing::TRecordingUi ui;
    sorvane::testing::TPlatformDecoder decoder;
    auto start = Clock::now();
    sorvane::TVoicebank bank;
    bank.Load(voice, decoder, ui);
    const double bankMs = MsSince(start);

    sorvane::TUtauNotes doc(ui, decoder);
    doc.FilePath = path;
    start = Clock::now();
    doc.Load();
    const double loadMs = MsSince(start);
    start = Clock::now();
    doc.Save();
    const double saveMs = MsSince(start);
    std::printf("%6d notes, %6d oto lines: voicebank alone %7.2f ms, whole load %7.2f ms, save %6.2f ms (%d notes)\n",
                notes, otoLines, bankMs, loadMs, saveMs, doc.Count);
}

}  // namespace

int main(int argc, char** argv) {
    // "once [scale]": a single round at scale x (10,000 notes, 50,000 oto lines),
    // for counting instructions under callgrind, which noisy machines do not disturb
    if (argc > 1 && std::string(argv[1]) == "once") {
        const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
        Run(10000 * scale, 50000 * scale);
        return 0;
    }
    std::printf("document load/save, three rounds; compare the two sizes within a round\n");
    for (int round = 0; round < 3; ++round) {
        Run(10000, 50000);
        Run(20000, 100000);
    }
    return 0;
}
