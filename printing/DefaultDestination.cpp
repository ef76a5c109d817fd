/*
 * Finds the default print queue through the scheduler and works out the page that a document for
 * it is laid out on. The constructor does the whole lookup over the connection it is given, and
 * leaves either a failure or a destination with its options and layout. Work checks for the
 * failure first, then prints with the same queue and options. Each round of questions begins with
 * startExchange() and is followed by a look at timedOut().
 */
#include "printing/DefaultDestination.h"

#include "printing/SchedulerConnection.h"

#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <cstdlib>
#include <cstring>

namespace
{

// cups_size_t measures in hundredths of a millimetre.
constexpr qreal HundredthsPerMillimetre = 100;

// Divides by 100: an A4 sheet of 21000 by 29700 becomes 210 by 297 mm. The fuzzy match lets a size
// slightly off a standard one still count as that paper.
QPageLayout LayoutOf(const cups_size_t& size)
{
    const QSizeF paper(size.width / HundredthsPerMillimetre, size.length / HundredthsPerMillimetre);
    const QMarginsF margins(size.left / HundredthsPerMillimetre, size.top / HundredthsPerMillimetre,
                            size.right / HundredthsPerMillimetre,
                            size.bottom / HundredthsPerMillimetre);
    return QPageLayout(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       QPageLayout::Portrait, margins, QPageLayout::Millimeter);
}

} // namespace

DefaultDestination::DefaultDestination(SchedulerConnection& scheduler)
{
    lookUp(scheduler);
}

DefaultDestination::~DefaultDestination()
{
    if (dest)
        cupsFreeDests(1, dest);
}

// A queue "office" with the instance "draft" gives "office/draft"; empty when no destination was
// found.
QString DefaultDestination::name() const
{
    if (!dest)
        return QString();
    const QString queue = QString::fromUtf8(dest->name);
    return dest->instance ? queue + QLatin1Char('/') + QString::fromUtf8(dest->instance) : queue;
}

void DefaultDestination::lookUp(SchedulerConnection& scheduler)
{
    // A question that costs the scheduler nothing first: libcups itself would wait for a silent
    // scheduler for minutes on the way to a missing queue.
    scheduler.startExchange();
    // The answer itself is dropped: only whether it came in time counts.
    cupsGetDefault2(scheduler.http());
    if (scheduler.timedOut()) {
        failure = scheduler.failure();
        return;
    }
    scheduler.startExchange();
    dest = cupsGetNamedDest(scheduler.http(), nullptr, nullptr);
    if (!dest) {
        // Only a not-found answer that came in time means there is no default printer; any other
        // error is reported as the scheduler's.
        failure = scheduler.timedOut() || cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND
                      ? scheduler.failure()
                      : PrintFailure{PrintFailure::Kind::NoDefaultPrinter, {}, {}};
        return;
    }
    // A missing option is no refusal, only an explicit "false" is. dest stays set, so name() can
    // still name the printer in the failure.
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && std::strcmp(accepting, "false") == 0) {
        failure = PrintFailure{PrintFailure::Kind::PrinterNotAccepting, name(), {}};
        return;
    }
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    if (state && std::atoi(state) == IPP_PSTATE_STOPPED) {
        failure = PrintFailure{PrintFailure::Kind::PrinterStopped, name(), {}};
        return;
    }
    scheduler.startExchange();
    layout = paper(scheduler);
    // paper() falls back to A4 without saying why, so a timeout inside it shows only here.
    if (scheduler.timedOut())
        failure = scheduler.failure();
}

QPageLayout DefaultDestination::paper(SchedulerConnection& scheduler) const
{
    cups_size_t size{};
    bool known = false;
    if (cups_dinfo_t* info = cupsCopyDestInfo(scheduler.http(), dest)) {
        // The paper an option names (media, or a PPD's PageSize; by a PWG, legacy or PPD
        // name), with the printer's margins for it; else the printer's own default paper.
        for (const char* option : {"media", "PageSize"}) {
            const char* media = cupsGetOption(option, dest->num_options, dest->options);
            const pwg_media_t* named = !media                     ? nullptr
                                       : pwgMediaForPWG(media)    ? pwgMediaForPWG(media)
                                       : pwgMediaForLegacy(media) ? pwgMediaForLegacy(media)
                                                                  : pwgMediaForPPD(media);
            // media comes first in the list, so PageSize counts only when media named no paper
            // that was recognised.
            if (known || !named)
                continue;
            known = cupsGetDestMediaBySize(scheduler.http(), dest, info, named->width,
                                           named->length, CUPS_MEDIA_FLAGS_DEFAULT, &size);
            if (!known) {
                // A paper the printer does not list: its size, without margins.
                size = cups_size_t{};
                // pwg_media_t measures in hundredths of a millimetre too, so the numbers carry
                // over unchanged.
                size.width = named->width;
                size.length = named->length;
                known = true;
            }
        }
        if (!known)
            known = cupsGetDestMediaDefault(scheduler.http(), dest, info, CUPS_MEDIA_FLAGS_DEFAULT,
                                            &size);
        cupsFreeDestInfo(info);
    }
    // Reached when the printer's details could not be had, or it told no default paper.
    if (!known)
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    return LayoutOf(size);
}
