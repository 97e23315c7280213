// Golden files: the whole OK run on a few plug-in files must write the same
// bytes in every build (native, sanitizer, 32-bit Windows). The expected
// files were written once by the native build; set SORVANE_WRITE_GOLDEN=1 to
// write them again after a deliberate change of the rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine_fixture.h"
#include "engine_settings.h"

namespace sorvane {
namespace {

using testing::TDialogValues;
using testing::TEngineDoc;

const std::filesystem::path Folder = std::filesystem::u8path(SORVANE_FIXTURES) / "engine";

std::string ReadFile(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

struct TVariant {
    const char* Name;
    std::function<void(TUtauVetra&)> Set;
};

const TVariant Variants[] = {
    {"dialog", [](TUtauVetra& E) { testing::WriteParameters(E, TDialogValues{}); }},
    {"builtin", [](TUtauVetra&) {}},
    {"nowobble",
     [](TUtauVetra& E) {
         TDialogValues V;
         V.UsePitNomal = false;
         V.UsePitPrep = false;
         V.AttPower = 115;
         V.PhraseHead = 130;
         V.PhraseFoot = 70;
         testing::WriteParameters(E, V);
     }},
};

TEST(Golden, WholeRunWritesTheSameBytesInEveryBuild) {
    const bool Write = std::getenv("SORVANE_WRITE_GOLDEN") != nullptr;
    for (const char* Input : {"song_utf8.tmp", "song_sjis.tmp", "worked_examples.tmp"}) {
        const std::string Bytes = ReadFile(Folder / Input);
        ASSERT_FALSE(Bytes.empty()) << (Folder / Input).u8string();
        for (const TVariant& V : Variants) {
            TEngineDoc D(Bytes);
            ASSERT_GT(D.Doc.Notes->Count, 0) << Input;
            V.Set(D.Engine);
            testing::RunAllPasses(D.Engine);
            const std::string Output = D.Saved();
            const auto Expected = Folder / (std::string(Input) + "." + V.Name + ".out");
            if (Write) std::ofstream(Expected, std::ios::binary) << Output;
            EXPECT_EQ(Output, ReadFile(Expected)) << Input << " with " << V.Name;
        }
    }
}

}  // namespace
}  // namespace sorvane
