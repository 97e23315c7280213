// What the host reads back after OK: Save rounds the pitch-bend values to
// whole ms and tenths of a semitone and the envelope widths to whole ms, and
// leaves an envelope that moved by less than 1 ms as the file had it. The
// preview shows that, not the passes' unrounded numbers.
#include <algorithm>
#include <string>
#include <string_view>

#include "document/notes.h"
#include "document/output_buffer.h"
#include "document/stringtools.h"
#include "preview/preview.h"

namespace sorvane {

namespace {

bool HasKey(std::string_view Line, std::string_view Key) { return Line.substr(0, Key.size()) == Key; }

void ReadBackNote(TUtauNote& Note) {
    TOutputBuffer out(WrittenSizeEstimate(Note));
    WriteNote(Note, out);
    const std::string written = out.Take();
    std::string_view pbs, pbw, pby, pbm;  // the lines as written
    bool envelopeWritten = false;
    std::string_view rest = written;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find("\r\n"), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 2, rest.size()));
        if (HasKey(line, "PBS=")) pbs = line;
        else if (HasKey(line, "PBW=")) pbw = line;
        else if (HasKey(line, "PBY=")) pby = line;
        else if (HasKey(line, "PBM=")) pbm = line;
        else if (HasKey(line, "Envelope=")) {
            // A fresh note reading the line: point 5 counts only when the line gives it a value.
            Note.Envelope[5].Used = false;
            Note.ReadEnvelope(line);
            envelopeWritten = true;
        }
    }
    // A curve nobody rebuilt goes back as the very lines it was read from.
    if (Note.Portamento.Rebuilt && Note.Portamento.ReadLines(pbs, pbw, pby, pbm)) Note.Portamento.Rebuilt = true;
    if (!envelopeWritten) Note.Orig.RestoreEnvelope(Note.Envelope);
}

}  // namespace

void ReadBackAsWritten(TUtauNotes& Notes) {
    for (int i = 1; i <= Notes.Count; ++i)
        if (TUtauNote* n = Notes.GetNote(i)) ReadBackNote(*n);
    // Envelope ends depend on the next note, so times follow once all are read.
    for (int i = 1; i <= Notes.Count; ++i)
        if (TUtauNote* n = Notes.GetNote(i)) n->CalcEnvTimes();
}

}  // namespace sorvane
