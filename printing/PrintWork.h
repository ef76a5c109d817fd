#pragma once

#include "printing/PrintFailure.h"
#include "printing/PrintJobStates.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

// The boundary between a PrintJob and the half of it that talks to CUPS, run on the job's own
// thread. That half lives in a module of its own beside the executable, loaded when the first
// print starts, so that the program starts without libcups and the libraries it brings. A
// module left from another build may meet this program, so only plain C types cross, no
// exception crosses either way, and the module says its interface number before anything
// else is asked of it: raise PrintWorkInterface with any change below, including the numbers
// of PrintFailure's kinds and fates and of a job's stages and results.
inline constexpr int PrintWorkInterface = 4;
inline constexpr char PrintWorkModule[] = "kyusei-cups.so";
inline constexpr char PrintWorkInterfaceName[] = "kyusei_print_work_interface";
inline constexpr char PrintWorkEntryName[] = "kyusei_print_work";

extern "C" {

// Strings are UTF-8 and belong to the side that passes them, for the length of the call.
struct PrintWorkFailure {
    int kind; // PrintFailure::Kind
    const char* printer;
    const char* detail;
    int sent; // PrintFailure::SentJob
};

// A QPageLayout as numbers.
struct PrintWorkPage {
    int sizeId;           // QPageSize::PageSizeId
    double width, height; // the size as defined, in sizeUnits
    int sizeUnits;        // QPageSize::Unit
    int orientation;      // QPageLayout::Orientation
    int mode;             // QPageLayout::Mode
    int units;            // QPageLayout::Unit of the margins
    double margins[4];    // left, top, right, bottom
    double minimumMargins[4];
};

struct PrintWorkDocument {
    const char* path;  // in the file system's encoding
    const char* title; // UTF-8
};

// The program's half, for the module to call on the job's thread; job goes with every call.
struct PrintWorkLink {
    void* job;
    // Nonzero once the job has given up on its thread: every wait ends early.
    int (*abandoned)(void* job);
    // Each exchange with the scheduler, as it starts: each has a bound of its own.
    void (*exchangeStarted)(void* job);
    void (*printerFound)(void* job, const char* name, const PrintWorkPage* page);
    void (*stage)(void* job, int stage);
    // failure is null unless result is Failed.
    void (*end)(void* job, int result, const PrintWorkFailure* failure);
    // Waits for the document to send: nonzero with document filled in, its strings kept until
    // the job's thread ends; zero once the job is cancelled or abandoned first.
    int (*document)(void* job, PrintWorkDocument* document);
    // Waits up to milliseconds for a cancel; nonzero if one came.
    int (*cancelledWithin)(void* job, int milliseconds);
    // The job's number at the scheduler, once sent.
    void (*jobSent)(void* job, int number);
    // The printer's condition as it changes; reasons joined by commas.
    void (*printerCondition)(void* job, const char* reasons, const char* message,
                             int unreachable);
};

// The module's number, asked first; then its one entry, which works the job through to its end.
typedef int (*PrintWorkInterfaceEntry)() noexcept;
typedef void (*PrintWorkEntry)(const PrintWorkLink* link) noexcept;
}

// The two halves' own types, to and from what crosses.

// The strings of a PrintWorkFailure, kept for as long as it is passed.
struct PrintWorkFailureText {
    QByteArray printer;
    QByteArray detail;
};

inline PrintWorkFailure ToPrintWork(const PrintFailure& failure, PrintWorkFailureText& text)
{
    text = {failure.printer.toUtf8(), failure.detail.toUtf8()};
    return {int(failure.kind), text.printer.constData(), text.detail.constData(),
            int(failure.sent)};
}

inline PrintFailure FromPrintWork(const PrintWorkFailure& failure)
{
    return {PrintFailure::Kind(failure.kind), QString::fromUtf8(failure.printer),
            QString::fromUtf8(failure.detail), PrintFailure::SentJob(failure.sent)};
}

inline PrintWorkPage ToPrintWork(const QPageLayout& layout)
{
    const QPageSize size = layout.pageSize();
    const QSizeF defined = size.definitionSize();
    const QMarginsF margins = layout.margins();
    const QMarginsF least = layout.minimumMargins();
    return {int(size.id()),
            defined.width(),
            defined.height(),
            int(size.definitionUnits()),
            int(layout.orientation()),
            int(layout.mode()),
            int(layout.units()),
            {margins.left(), margins.top(), margins.right(), margins.bottom()},
            {least.left(), least.top(), least.right(), least.bottom()}};
}

inline QPageLayout FromPrintWork(const PrintWorkPage& page)
{
    const auto id = QPageSize::PageSizeId(page.sizeId);
    const QPageSize size = id == QPageSize::Custom ? QPageSize(QSizeF(page.width, page.height),
                                                               QPageSize::Unit(page.sizeUnits),
                                                               QString(), QPageSize::ExactMatch)
                                                   : QPageSize(id);
    QPageLayout layout(
        size, QPageLayout::Orientation(page.orientation),
        QMarginsF(page.margins[0], page.margins[1], page.margins[2], page.margins[3]),
        QPageLayout::Unit(page.units),
        QMarginsF(page.minimumMargins[0], page.minimumMargins[1], page.minimumMargins[2],
                  page.minimumMargins[3]));
    layout.setMode(QPageLayout::Mode(page.mode));
    return layout;
}
