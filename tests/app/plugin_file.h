#pragma once
#include <string>

namespace sorvane::testing {

// A small plug-in file as the host writes it (CR LF, ASCII lyrics): a rest
// before, six selected sections (five sung notes and a rest), a note after.
inline std::string SmallPluginFile(const std::string& Tempo = "120.00") {
    const char* sections[] = {
        "[#PREV]\r\nLength=480\r\nLyric=R\r\nNoteNum=60\r\n",
        ("[#0001]\r\nLength=480\r\nLyric=a\r\nNoteNum=60\r\nPreUtterance=\r\nIntensity=100\r\n"
         "Envelope=5,35,0,100,100,100,100\r\n"),
        "[#0002]\r\nLength=960\r\nLyric=ka\r\nNoteNum=64\r\nPreUtterance=\r\nIntensity=100\r\n",
        "[#0003]\r\nLength=480\r\nLyric=R\r\nNoteNum=64\r\n",
        "[#0004]\r\nLength=240\r\nLyric=i\r\nNoteNum=62\r\nPreUtterance=\r\n",
        "[#0005]\r\nLength=240\r\nLyric=i\r\nNoteNum=62\r\nPreUtterance=\r\n",
        "[#0006]\r\nLength=1920\r\nLyric=n\r\nNoteNum=67\r\nPreUtterance=\r\n",
        "[#NEXT]\r\nLength=480\r\nLyric=a\r\nNoteNum=60\r\n",
    };
    std::string text = "[#SETTING]\r\nTempo=" + Tempo + "\r\nVoiceDir=\r\n";
    for (const char* s : sections) text += s;
    return text;
}

}  // namespace sorvane::testing
