#pragma once

#include "printing/PrinterCondition.h"

#include <cups/http.h>

#include <QByteArray>
#include <QElapsedTimer>

// Whether the printer behind a queue can be reached, told within a few seconds, though CUPS's
// backends keep trying it for minutes and may say nothing meanwhile: by what CUPS's backends
// write while they cannot connect, and, for a printer spoken to over IPP, by connecting to it
// as the backend does. A queue of another kind (a file, USB, a printer found by DNS-SD) is only
// judged by CUPS's words.
class PrinterReach
{
public:
    // Judges the printer once more, from what the queue says and its device; at most every few
    // seconds is it connected to.
    bool unreachable(const PrinterCondition& said, const QByteArray& deviceUri);

    PrinterReach() = default;
    ~PrinterReach();
    PrinterReach(const PrinterReach&) = delete;
    PrinterReach& operator=(const PrinterReach&) = delete;

private:
    bool refusesConnection(const QByteArray& deviceUri);

    QElapsedTimer lastTry;
    bool refused = false;
    // The printer's addresses, looked up once: a name server that is slow to answer holds up
    // the job's thread no more than once.
    QByteArray addressesOf;
    http_addrlist_t* addresses = nullptr;
};
