// Recomputing the dialog's preview after a change of a setting: OK's passes
// on a fresh copy of the loaded notes, read back as the host would read the
// written file, turned into curves and envelopes; then the picture of the
// whole selection (1200 x 640 pixels) and its SVG text. Prints milliseconds
// for 1,000 and 10,000 notes (the page should follow an edit within 30 ms
// for 1,000). The plug-in file is loaded once, as in the dialog.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/form_fixture.h"
#include "preview/plot_scene.h"
#include "preview/svg_plot.h"
#include "song.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point From, Clock::time_point To) {
    return std::chrono::duration<double, std::milli>(To - From).count();
}

double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> Sizes{1000, 10000};
    if (argc > 1) Sizes.clear();
    for (int I = 1; I < argc; ++I) Sizes.push_back(std::atoi(argv[I]));
    std::printf("%-8s %12s %12s %12s %10s\n", "notes", "preview ms", "picture ms", "svg ms", "svg kB");
    for (int Count : Sizes) {
        sorvane::testing::TTempDir Dir;
        const std::string Path = Dir.Write("plugin.tmp", sorvane::bench::Song(Count, 20240611u + static_cast<unsigned>(Count)));
        sorvane::testing::TFormFixture F(Path);
        F.Form.FormCreate();
        F.Form.Preview();  // the first one keeps the loaded notes
        std::vector<double> PreviewMs, PictureMs, SvgMs;
        std::size_t SvgBytes = 0;
        const int Runs = Count >= 10000 ? 7 : 21;
        for (int R = 0; R < Runs; ++R) {
            // A setting changed, as on the page: the edit box's value differs each time.
            F.Enter("tb_YuriPow", std::to_string(80 + R));
            const auto T0 = Clock::now();
            const sorvane::TPreview P = F.Form.Preview();
            const auto T1 = Clock::now();
            const sorvane::TPlotScene Scene = sorvane::BuildPlotScene(P, sorvane::FitAll(P), 1200, 640);
            const auto T2 = Clock::now();
            SvgBytes = sorvane::WriteSvg(Scene).size();
            const auto T3 = Clock::now();
            PreviewMs.push_back(Ms(T0, T1));
            PictureMs.push_back(Ms(T1, T2));
            SvgMs.push_back(Ms(T2, T3));
        }
        std::printf("%-8d %12.2f %12.2f %12.2f %10zu\n", Count, Median(PreviewMs), Median(PictureMs), Median(SvgMs),
                    SvgBytes / 1024);
    }
    return 0;
}
