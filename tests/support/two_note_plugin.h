#pragma once
#include <string>

namespace sorvane::testing {

// A plug-in file as the host writes it (Shift_JIS, CR LF): two selected notes,
// あ C4 a quarter and い E4 a half, between two rests.
inline std::string TwoNotePluginFile() {
    return "[#SETTING]\r\nTempo=120.00\r\nVoiceDir=\r\n"
           "[#PREV]\r\nLength=480\r\nLyric=R\r\nNoteNum=60\r\nPreUtterance=\r\n"
           "[#0000]\r\nLength=480\r\nLyric=\x82\xa0\r\nNoteNum=60\r\nPreUtterance=\r\n"
           "Intensity=100\r\nModulation=0\r\n"
           "[#0001]\r\nLength=960\r\nLyric=\x82\xa2\r\nNoteNum=64\r\nPreUtterance=\r\n"
           "Intensity=100\r\nModulation=0\r\n"
           "[#NEXT]\r\nLength=480\r\nLyric=R\r\nNoteNum=64\r\nPreUtterance=\r\n";
}

}  // namespace sorvane::testing
