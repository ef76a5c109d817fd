#pragma once

#include <QString>

// One fault in a reading file, for the person who edits it. line 0 stands for the file as a
// whole; otherwise lines count from 1 as the program counts them (SplitLines). TooLarge,
// TooManyLines, Bom, SavedAsUtf8, NotCp932, ControlCharacter, Tab, UserDefinedCharacter and
// TooWide are the rules the program reads a text by (TextFault, reading/TextRules.h), in its
// words: it shows no text that breaks one. The others are what only whoever edits the texts
// minds.
struct TextFinding {
    enum class Fault {
        MissingFile,
        Unreadable,
        TooLarge,
        TooManyLines,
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
