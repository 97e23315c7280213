/*
 * Follows a note from the text of its section through the timing worked out from its neighbours,
 * the moving of envelope points and the writing back. Each test loads a small document through the
 * fixture, because pre-utterance and envelope times depend on the linked notes and the tempo.
 * Envelope points are numbered 1 to 6 but stand in time as 1, 2, 5, 3, 4, 6: the first three are
 * counted from the start, 4 and 3 back from the end.
 */
#include "document/note.h"

#include <gtest/gtest.h>

#include "document_fixture.h"

namespace sorvane {
namespace {

using testing::CrLf;
using testing::TLoadedDocument;

// One selected note after a 240-tick #PREV note, both at tempo 120.
TLoadedDocument OneNote(std::initializer_list<const char*> keys) {
    std::string bytes = CrLf({"[#SETTING]", "Tempo=120", "[#PREV]", "Length=240", "Lyric=a", "[#0000]"});
    for (const char* k : keys) bytes += std::string(k) + "\r\n";
    // The returned object is built directly in the caller's variable, so the Ui and Decoder handed
    // to the notes keep their addresses.
    return TLoadedDocument(bytes);
}

TEST(ReadSection, ReadsKeysInFileOrder) {
    // The order of the keys matters: PreUtterance=30 stands before Lyric and is replaced, while
    // VoiceOverlap=12 stands after it and stays. The empty PreUtterance at the end and @preuttr
    // leave the value at 0, and the comma in 1,920 is skipped.
    TLoadedDocument d = OneNote({"Length=1,920", "PreUtterance=30", "Lyric=a", "NoteNum=60", "VoiceOverlap=12",
                                 "Intensity=80", "Moduration=5", "StartPoint=3.5", "Velocity=200", "Tempo=150",
                                 "Flags=g5", "$region=x", "@preuttr=9", "VBR=65,180,35", "Modulation=7", "PreUtterance="});
    TUtauNote& n = *d.Notes->GetNote(1);
    EXPECT_EQ(n.Length, 1920);
    EXPECT_EQ(n.PreUtterance, 0) << "the Lyric line brings the voicebank's value (none here)";
    EXPECT_EQ(n.VoiceOverlap, 12) << "a value after the Lyric line wins";
    EXPECT_EQ(n.Intensity, 80);
    EXPECT_EQ(n.Moduration, 5) << "the other host's spelling Modulation is no key of ours";
    EXPECT_EQ(n.StartPoint, 3.5);
    EXPECT_EQ(n.VelocityFactor(), 0.5);
    EXPECT_EQ(n.Tempo, 150);
    EXPECT_EQ(n.Orig.Intensity, 80);
}

TEST(ReadSection, EnvelopeFieldCountsAndVolumeRange) {
    struct Case {
        const char* line;
        std::array<double, 6> widths;  // points 0..5
        std::array<int, 6> volumes;
        bool used5;
    };
    // The fields are the widths of points 1 to 3, the volumes of points 1 to 4, a separator that
    // may be empty, the widths of points 4 and 5, and the volume of point 5. Point 5 counts as
    // used once its width or volume is not 0. Volumes are held to 0..65535, so -3 becomes 0 and
    // 70000 becomes 65535. An empty value gives 0,5,35,0,100,100,0.
    const Case cases[] = {
        {"Envelope=0,5,35,0,100,100,0", {0, 0, 5, 35, 0, 0}, {0, 0, 100, 100, 0, 0}, false},
        {"Envelope=1,2,3,10,20,30,40,%,4", {0, 1, 2, 3, 4, 0}, {0, 10, 20, 30, 40, 0}, false},
        {"Envelope=1,2,3,10,20,30,40,,4", {0, 1, 2, 3, 4, 0}, {0, 10, 20, 30, 40, 0}, false},
        {"Envelope=0,5,35,0,100,100,0,%,0,10", {0, 0, 5, 35, 0, 10}, {0, 0, 100, 100, 0, 0}, true},
        {"Envelope=0,5,35,0,100,100,0,%,0,10,50", {0, 0, 5, 35, 0, 10}, {0, 0, 100, 100, 0, 50}, true},
        {"Envelope=0,5,35,0,100,100,0,%,0,0,0", {0, 0, 5, 35, 0, 0}, {0, 0, 100, 100, 0, 0}, false},
        {"Envelope=0.5,5,35,-3,70000,100,0", {0, 0.5, 5, 35, 0, 0}, {0, 0, 65535, 100, 0, 0}, false},
        {"Envelope=", {0, 0, 5, 35, 0, 0}, {0, 0, 100, 100, 0, 0}, false},
        // numbers in the other forms the one parser takes
        {"Envelope=+1, 2,\xef\xbc\x93,+10,\xef\xbc\x92\xef\xbc\x90, 30 ,040,%,1e1", {0, 1, 2, 3, 10, 0},
         {0, 10, 20, 30, 40, 0}, false},
    };
    for (const Case& c : cases) {
        TLoadedDocument d = OneNote({c.line});
        TUtauNote& n = *d.Notes->GetNote(1);
        // Entry 0 of the expected arrays is only a filler.
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(n.Envelope[k].Width, c.widths[k]) << c.line << " point " << k;
            EXPECT_EQ(n.Envelope[k].Volume, c.volumes[k]) << c.line << " point " << k;
        }
        EXPECT_EQ(n.Envelope[5].Used, c.used5) << c.line;
    }
}

TEST(ReadSection, PitchBendKeysInTheFormsHostsWrite) {
    struct Case {
        std::vector<const char*> keys;
        std::vector<std::pair<double, double>> points;  // time ms, pitch cents
    };
    // PBS is start time and pitch, parted by a semicolon or a comma; pitches are in units of 10
    // cents. With PBS=-40;3, PBW=036,44 and PBY=1, the points lie at -40, -40 + 36 = -4 and -4 +
    // 44 = 40 ms, with pitches 30, 10 and, for the missing PBY field, 0.
    const Case cases[] = {
        {{"PBS=-18;", "PBW=20"}, {{-18, 0}, {2, 0}}},
        {{"PBS=0", "PBW=10", "PBY=5"}, {{0, 0}, {10, 50}}},
        {{"PBS=-40,5", "PBW=20"}, {{-40, 50}, {-20, 0}}},
        {{"PBS=-40;3", "PBW=036,44", "PBY=1"}, {{-40, 30}, {-4, 10}, {40, 0}}},
        {{"PBS=-40;0"}, {}},  // no widths: no curve
        {{"PBW=10,20"}, {}},
        {{"PBS=", "PBW=10"}, {}},
    };
    for (const Case& c : cases) {
        std::string bytes = CrLf({"[#SETTING]", "Tempo=120", "[#0000]"});
        for (const char* k : c.keys) bytes += std::string(k) + "\r\n";
        TLoadedDocument d(bytes);
        const auto& pts = d.Notes->GetNote(1)->Portamento.Points;
        ASSERT_EQ(pts.size(), c.points.size()) << c.keys[0];
        for (std::size_t i = 0; i < pts.size(); ++i) {
            EXPECT_EQ(pts[i].Time, c.points[i].first) << c.keys[0];
            EXPECT_EQ(pts[i].Pitch, c.points[i].second) << c.keys[0];
        }
    }
}

TEST(Timing, VelocityAndFitShrinkPreUtteranceAndOverlap) {
    // 240 ticks at tempo 120 last 250 ms, so at most 125 ms may go before the overlap's end
    TLoadedDocument d = OneNote({"Length=480", "Lyric=b", "PreUtterance=200", "VoiceOverlap=50"});
    TUtauNote& n = *d.Notes->GetNote(1);
    // 200 - 50 = 150 ms is more than the 125 allowed, so both values are multiplied by 125/150.
    EXPECT_NEAR(n.GetPreUtterance(), 166.6667, 1e-4);
    EXPECT_NEAR(n.GetVoiceOverlap(), 41.6667, 1e-4);

    TLoadedDocument equal = OneNote({"Lyric=b", "PreUtterance=175", "VoiceOverlap=50"});
    EXPECT_EQ(equal.Notes->GetNote(1)->GetPreUtterance(), 175) << "G equal to H is not shrunk";

    // a context rest of negative length before the note leaves no room (never a negative one, never 0 / 0)
    for (const char* overlap : {"VoiceOverlap=0", "VoiceOverlap=20"}) {
        TLoadedDocument negative(CrLf({"[#SETTING]", "Tempo=120", "[#PREV]", "Length=-960", "Lyric=R", "[#0000]",
                                       "Lyric=b", "PreUtterance=0", overlap}));
        EXPECT_EQ(negative.Notes->GetNote(1)->GetPreUtterance(), 0) << overlap;
    }
    TLoadedDocument shrunk(CrLf({"[#SETTING]", "Tempo=120", "[#PREV]", "Length=-960", "Lyric=R", "[#0000]",
                                 "Lyric=b", "PreUtterance=50", "VoiceOverlap=10"}));
    // Here 50 - 10 = 40 ms meets a room of 0, so the factor is 0.
    EXPECT_EQ(shrunk.Notes->GetNote(1)->GetPreUtterance(), 0);

    TLoadedDocument first(CrLf({"[#SETTING]", "Tempo=120", "[#0000]", "PreUtterance=900", "Velocity=0"}));
    EXPECT_EQ(first.Notes->GetNote(1)->GetPreUtterance(), 1800) << "velocity 0 doubles; no predecessor, no fit";
}

TEST(Timing, EnvelopeEndAndPointTimes) {
    TLoadedDocument d(CrLf({"[#SETTING]", "Tempo=120", "[#0000]", "Length=480", "Lyric=a", "PreUtterance=50",
                            "Envelope=10,20,30,100,100,100,100,%,40,5,100", "[#0001]", "Length=480", "Lyric=b",
                            "PreUtterance=60", "VoiceOverlap=20", "[#0002]", "Length=480", "Lyric=R",
                            "PreUtterance=10"}));
    TUtauNote& a = *d.Notes->GetNote(1);
    // Times run from the start of the sound, 50 ms before the note. The 480 ticks last 500 ms, and
    // the next note's pre-utterance of 60 less its overlap of 20 takes off 40, which leaves 510.
    EXPECT_EQ(a.GetEnvelopeEnd(), 50 + 500 - 60 + 20);
    EXPECT_EQ(a.Envelope[1].Time, 10);
    EXPECT_EQ(a.Envelope[2].Time, 30);
    EXPECT_EQ(a.Envelope[5].Time, 35);
    EXPECT_EQ(a.Envelope[4].Time, 510 - 40);
    EXPECT_EQ(a.Envelope[3].Time, 470 - 30);
    EXPECT_EQ(a.Envelope[6].Time, 510);
    EXPECT_EQ(d.Notes->GetNote(2)->GetEnvelopeEnd(), 60 + 500) << "a rest after the note does not shorten it";
}

TEST(SetEnvPoint, MovesOnePointAndKeepsWidthsConsistent) {
    TLoadedDocument d = OneNote({"Length=480", "Lyric=a", "Envelope=10,20,30,100,100,100,100,%,40,5,100"});
    TUtauNote& n = *d.Notes->GetNote(1);
    // The arguments are point, volume and time, and -9999 leaves that value as it is. Point 2
    // moves from 30 to 50 ms and point 1 stays at 10, so the width becomes 40; point 5 stays at
    // 35, hence 35 - 50 = -15.
    n.SetEnvPoint(2, -9999, 50);
    EXPECT_EQ(n.Envelope[2].Width, 40);
    EXPECT_EQ(n.Envelope[5].Width, -15) << "point 5 keeps its time, so its width follows";
    EXPECT_EQ(n.Envelope[2].Volume, 100);
    n.SetEnvPoint(3, -5, -9999);
    EXPECT_EQ(n.Envelope[3].Volume, 0);
    EXPECT_EQ(n.Envelope[3].Width, 30);
    n.SetEnvPoint(4, 70000, 400);
    EXPECT_EQ(n.Envelope[4].Volume, 65535);
    // Point 4 is measured back from the end of the sound: 500 - 400 = 100.
    EXPECT_EQ(n.Envelope[4].Width, 100);
    EXPECT_EQ(n.Envelope[3].Width, 400 - 430);  // point 3 stays at 500 - 40 - 30
}

TEST(WriteNote, EnvelopeIsWrittenOnlyWhenAWidthMovesByOneMsOrAVolumeChanges) {
    TLoadedDocument d = OneNote({"Lyric=a", "Envelope=0,5,35,0,100,100,0"});
    TUtauNote& n = *d.Notes->GetNote(1);
    TOutputBuffer bytes;
    n.Envelope[2].Width += 0.9;
    // The note has no Intensity line, and setting 100 does not add one.
    n.Intensity = 100;
    WriteNote(n, bytes);
    EXPECT_EQ(bytes.Take(), "[#0000]\r\n");

    n.Envelope[5].Used = true;
    n.Envelope[5].Volume = 80;
    // Take emptied the buffer, so only this second writing is compared. The width of 5.9 left from
    // above is written as 6.
    WriteNote(n, bytes);
    EXPECT_EQ(bytes.Take(), "[#0000]\r\nEnvelope=0,6,35,0,100,100,0,%,0,0,80\r\n");
}

}  // namespace
}  // namespace sorvane
