#pragma once

#include "printing/PrintFailure.h"

#include <cups/cups.h>

#include <QPageLayout>
#include <QString>
#include <optional>

class SchedulerConnection;

// The default destination as `lp` takes it: LPDEST or PRINTER, else the default of the user's
// ~/.cups/lpoptions, else of the system's lpoptions, else the scheduler's; with its instance
// and every option lpoptions keeps for it; and the paper lp would print on there: the user's
// own (lpoptions media or PageSize), else the queue's default, else the system's.
class DefaultDestination
{
public:
    // Asks the scheduler; on failure, failure() says why.
    explicit DefaultDestination(SchedulerConnection& scheduler);
    ~DefaultDestination();
    DefaultDestination(const DefaultDestination&) = delete;
    DefaultDestination& operator=(const DefaultDestination&) = delete;

    const std::optional<PrintFailure>& failure() const { return whyNot; }
    // Whether the user asked to stop before it was found: no failure, nothing more to do.
    bool cancelled() const { return stopped; }
    // "queue" or "queue/instance", as lpstat names it.
    QString name() const;
    const char* queue() const { return dest->name; }
    // What libcups sends a job to the destination with.
    cups_dest_t* destination() const { return dest; }
    cups_dinfo_t* information() const { return info; }
    // The destination's paper, with the margins the printer states for it (none where it
    // states none).
    const QPageLayout& page() const { return layout; }
    int optionCount() const { return dest->num_options; }
    cups_option_t* options() const { return dest->options; }

private:
    void lookUp(SchedulerConnection& scheduler);
    QPageLayout paper(SchedulerConnection& scheduler) const;

    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    QPageLayout layout;
    std::optional<PrintFailure> whyNot;
    bool stopped = false;
};
