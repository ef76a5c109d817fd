#include "printing/cups/DefaultDestination.h"

#include "printing/cups/SchedulerConnection.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

// cups_size_t measures in hundredths of a millimetre.
constexpr qreal HundredthsPerMillimetre = 100;

QPageLayout LayoutOf(const cups_size_t& size)
{
    const QSizeF paper(size.width / HundredthsPerMillimetre, size.length / HundredthsPerMillimetre);
    const QMarginsF margins(size.left / HundredthsPerMillimetre, size.top / HundredthsPerMillimetre,
                            size.right / HundredthsPerMillimetre,
                            size.bottom / HundredthsPerMillimetre);
    return QPageLayout(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       QPageLayout::Portrait, margins, QPageLayout::Millimeter);
}

// A paper by any name CUPS or lp takes: PWG ("iso_a4_210x297mm"), IPP's older keywords
// ("iso-a4"), or a PPD's ("A4"); media may list a tray or a type beside the size.
const pwg_media_t* NamedPaper(const char* names)
{
    if (!names)
        return nullptr;
    for (const QByteArray& name : QByteArray(names).split(',')) {
        const QByteArray trimmed = name.trimmed();
        if (const pwg_media_t* media = pwgMediaForPWG(trimmed.constData()))
            return media;
        if (const pwg_media_t* media = pwgMediaForLegacy(trimmed.constData()))
            return media;
        if (const pwg_media_t* media = pwgMediaForPPD(trimmed.constData()))
            return media;
    }
    return nullptr;
}

// The user's own choice for the destination, kept by lpoptions.
const pwg_media_t* UsersPaper(const cups_dest_t& dest)
{
    for (const char* option : {"media", "PageSize"}) {
        if (const pwg_media_t* media =
                NamedPaper(cupsGetOption(option, dest.num_options, dest.options)))
            return media;
    }
    return nullptr;
}

// The queue's default: a PPD's DefaultPageSize comes as media-default too.
const pwg_media_t* QueuesPaper(http_t* http, cups_dest_t& dest, cups_dinfo_t* info)
{
    if (ipp_attribute_t* media = cupsFindDestDefault(http, &dest, info, "media")) {
        if (const pwg_media_t* named = NamedPaper(ippGetString(media, 0, nullptr)))
            return named;
    }
    ipp_attribute_t* collection = cupsFindDestDefault(http, &dest, info, "media-col");
    ipp_t* value = collection ? ippGetCollection(collection, 0) : nullptr;
    ipp_attribute_t* sizeAttribute =
        value ? ippFindAttribute(value, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    ipp_t* size = sizeAttribute ? ippGetCollection(sizeAttribute, 0) : nullptr;
    if (!size)
        return nullptr;
    const int width = ippGetInteger(ippFindAttribute(size, "x-dimension", IPP_TAG_INTEGER), 0);
    const int length = ippGetInteger(ippFindAttribute(size, "y-dimension", IPP_TAG_INTEGER), 0);
    return width > 0 && length > 0 ? pwgMediaForSize(width, length) : nullptr;
}

// The system's paper as libpaper finds it: PAPERSIZE, else the first line of the file that
// PAPERCONF names or of /etc/papersize. Its names are lower case ("a4", "letter", "b5").
const pwg_media_t* SystemPaper()
{
    QByteArray name = qgetenv("PAPERSIZE").trimmed();
    if (name.isEmpty()) {
        const QByteArray path = qEnvironmentVariableIsSet("PAPERCONF")
                                    ? qgetenv("PAPERCONF")
                                    : QByteArrayLiteral("/etc/papersize");
        QFile file(QFile::decodeName(path));
        if (file.open(QIODevice::ReadOnly)) {
            while (!file.atEnd() && name.isEmpty()) {
                const QByteArray line = file.readLine().trimmed();
                if (!line.startsWith('#'))
                    name = line;
            }
        }
    }
    if (name.isEmpty())
        return nullptr;
    for (const QByteArray& prefix : {QByteArray(), QByteArray("iso-"), QByteArray("na-")}) {
        if (const pwg_media_t* media = pwgMediaForLegacy((prefix + name).constData()))
            return media;
    }
    QByteArray ppdName = name;
    ppdName[0] = char(std::toupper(static_cast<unsigned char>(ppdName[0])));
    return pwgMediaForPPD(ppdName.constData());
}

// The default as the user's settings name it, and the setting that does, in the order lp reads
// them: LPDEST, PRINTER (other than "lp"), the Default line of the user's lpoptions, then of the
// system's. None where they name none: the scheduler's own default is then the one.
struct NamedDefault {
    QString name;
    QString setting;
};

// The queue a Default line of an lpoptions file names, "queue" or "queue/instance".
QString DefaultOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString named;
    while (!file.atEnd()) {
        const QList<QByteArray> words = file.readLine().simplified().split(' ');
        if (words.size() >= 2 && words.first().toLower() == "default")
            named = QString::fromUtf8(words.at(1));
    }
    return named;
}

NamedDefault SettingsDefault()
{
    if (qEnvironmentVariableIsSet("LPDEST"))
        return {qEnvironmentVariable("LPDEST"), QStringLiteral("LPDEST")};
    const QString printer = qEnvironmentVariable("PRINTER");
    if (qEnvironmentVariableIsSet("PRINTER") && printer != QLatin1String("lp"))
        return {printer, QStringLiteral("PRINTER")};
    if (qEnvironmentVariableIsSet("HOME")) {
        const QString user = DefaultOf(
            QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral(".cups/lpoptions")));
        if (!user.isEmpty())
            return {user, QStringLiteral("~/.cups/lpoptions")};
    }
    const QString root = qEnvironmentVariableIsSet("CUPS_SERVERROOT")
                             ? qEnvironmentVariable("CUPS_SERVERROOT")
                             : QStringLiteral("/etc/cups");
    const QString system = QDir(root).filePath(QStringLiteral("lpoptions"));
    const QString named = DefaultOf(system);
    return named.isEmpty() ? NamedDefault{} : NamedDefault{named, system};
}

} // namespace

DefaultDestination::DefaultDestination(SchedulerConnection& scheduler)
{
    lookUp(scheduler);
}

DefaultDestination::~DefaultDestination()
{
    if (info)
        cupsFreeDestInfo(info);
    if (dest)
        cupsFreeDests(1, dest);
}

QString DefaultDestination::name() const
{
    if (!dest)
        return QString();
    const QString queue = QString::fromUtf8(dest->name);
    return dest->instance ? queue + QLatin1Char('/') + QString::fromUtf8(dest->instance) : queue;
}

void DefaultDestination::lookUp(SchedulerConnection& scheduler)
{
    // Where the user asked to stop, no further question is asked.
    const auto goOn = [&] {
        if (scheduler.cancelAsked()) {
            stopped = true;
            return false;
        }
        scheduler.startExchange();
        return true;
    };
    // A question that costs the scheduler nothing first: libcups itself would wait for a silent
    // scheduler for minutes on the way to a missing queue.
    if (!goOn())
        return;
    cupsGetDefault2(scheduler.http());
    if (scheduler.timedOut()) {
        whyNot = scheduler.failure();
        return;
    }
    if (!goOn())
        return;
    dest = cupsGetNamedDest(scheduler.http(), nullptr, nullptr);
    if (!dest) {
        if (scheduler.timedOut() || cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
            whyNot = scheduler.failure();
            return;
        }
        // The queue the user's settings name, as lp names it, not the scheduler's default.
        const NamedDefault named = SettingsDefault();
        whyNot = PrintFailure{PrintFailure::Kind::NoDefaultPrinter, named.name, named.setting};
        whyNot->server = scheduler.server();
        return;
    }
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && std::strcmp(accepting, "false") == 0) {
        whyNot = PrintFailure{PrintFailure::Kind::PrinterNotAccepting, name(), {}};
        return;
    }
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    if (state && std::atoi(state) == IPP_PSTATE_STOPPED) {
        whyNot = PrintFailure{PrintFailure::Kind::PrinterStopped, name(), {}};
        return;
    }
    if (!goOn())
        return;
    info = cupsCopyDestInfo(scheduler.http(), dest);
    // Without what the printer supports no job can be made for it, and no paper chosen.
    if (!info) {
        whyNot = scheduler.failure();
        return;
    }
    layout = paper(scheduler);
}

QPageLayout DefaultDestination::paper(SchedulerConnection& scheduler) const
{
    const pwg_media_t* chosen = UsersPaper(*dest);
    if (!chosen && info)
        chosen = QueuesPaper(scheduler.http(), *dest, info);
    if (!chosen)
        chosen = SystemPaper();
    if (!chosen)
        chosen = pwgMediaForPWG("iso_a4_210x297mm");
    // The printer's margins for that paper where it lists it; else the paper alone.
    cups_size_t size{};
    if (!info || !cupsGetDestMediaBySize(scheduler.http(), dest, info, chosen->width,
                                         chosen->length, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
        size = cups_size_t{};
        size.width = chosen->width;
        size.length = chosen->length;
    }
    return LayoutOf(size);
}
