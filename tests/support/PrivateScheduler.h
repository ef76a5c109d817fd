#pragma once

#include <QtGlobal>

// Fails the test unless it runs on a private CUPS scheduler of its own, as ctest starts one
// for it: a print test must never reach the machine's printers. For Qt tests (QVERIFY2).
#define VERIFY_PRIVATE_SCHEDULER()                                                                 \
    QVERIFY2(qEnvironmentVariableIsSet("CUPS_SERVER") &&                                           \
                 qEnvironmentVariableIsSet("CUPS_SERVERROOT"),                                     \
             "run through ctest, which starts the private scheduler")
