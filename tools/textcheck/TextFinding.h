#pragma once

#include <QString>

// One fault in a reading file, for the person who edits it. line 0 stands for the file as a
// whole; otherwise lines count from 1 and end at LF, as the program reads them.
struct TextFinding {
    enum class Fault {
        MissingFile,
        Unreadable,
        Empty,
        SavedAsUtf8,
        Bom,
        NotCp932,
        NoRoundTrip,
        UserDefinedCharacter,
        Tab,
        ControlCharacter,
        BareLf,
        LoneCr,
        NoFinalLineEnd,
        TrailingEmptyLine,
        TooWide,
        Heading,
        ReadingTooLong,
        PageEndInParagraph,
        PageEndOnHeading,
        Spelling,
        BirthSeasonOrYear,
        SharedClosing,
    };

    QString file;
    int line = 0;
    Fault fault = Fault::MissingFile;
    QString message;
};
