#pragma once

#include <QString>
#include <QStringList>

// The driverless printers that driverless-printers.sh runs for a test (kyusei_driverless_test),
// handled as a person handles a printer: switched off and on, its tray emptied and filled.
class DriverlessPrinters
{
public:
    // Why the test cannot run here, as the script found it; empty when the printers are up.
    static QString unavailable();

    // Each returns whether it was done.
    static bool switchOff(const QString& queue);
    static bool switchOn(const QString& queue);
    static bool loadPaper(const QString& queue, int sheets);

    // The documents the printer of queue has received since it was last switched on.
    static QStringList received(const QString& queue);

private:
    static bool act(const QStringList& arguments);
};
