#include "printing/cups/PrinterReach.h"

#include <cups/cups.h>

#include <QStringList>
#include <chrono>
#include <unistd.h>

// libcups' own catalogue, in which CUPS's backends find the words they report: the same words
// in the language the job was sent in.
extern "C" const char* _cupsLangString(cups_lang_t* lang, const char* message);

namespace
{

// What CUPS's socket, ipp and lpd backends say while they cannot connect to the printer.
constexpr const char* NotConnecting[] = {
    "The printer may not exist or is unavailable at this time.",
    "The printer is unreachable at this time.",
    "The printer is not responding.",
    "The printer did not respond.",
    "The printer is offline.",
    "The printer is not connected.",
    "Unable to locate printer.",
};

bool SaysItCannotConnect(const QString& message)
{
    if (message.isEmpty())
        return false;
    cups_lang_t* language = cupsLangDefault();
    for (const char* english : NotConnecting) {
        if (message == QLatin1String(english) ||
            message == QString::fromUtf8(_cupsLangString(language, english)))
            return true;
    }
    return false;
}

// A connection to the printer is tried again after this long.
constexpr std::chrono::milliseconds TryEvery(3000);
// How long a try waits for the printer to answer.
constexpr int TryMilliseconds = 1500;

} // namespace

PrinterReach::~PrinterReach()
{
    httpAddrFreeList(addresses);
}

// Whether a printer of this device, spoken to over IPP or HTTP, refuses or does not answer a
// connection; false where the device is not one of those.
bool PrinterReach::refusesConnection(const QByteArray& deviceUri)
{
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, deviceUri.constData(), scheme, sizeof scheme, user,
                        sizeof user, host, sizeof host, &port, resource,
                        sizeof resource) < HTTP_URI_STATUS_OK)
        return false;
    const QByteArray kind(scheme);
    if (kind != "ipp" && kind != "ipps" && kind != "http" && kind != "https")
        return false;
    if (addressesOf != deviceUri) {
        httpAddrFreeList(addresses);
        addresses = httpAddrGetList(host, AF_UNSPEC, QByteArray::number(port).constData());
        addressesOf = deviceUri;
    }
    if (!addresses)
        return true;
    int socket = -1;
    http_addrlist_t* connected = httpAddrConnect2(addresses, &socket, TryMilliseconds, nullptr);
    if (connected)
        close(socket);
    return !connected;
}

bool PrinterReach::unreachable(const PrinterCondition& said, const QByteArray& deviceUri)
{
    if (!lastTry.isValid() || lastTry.elapsed() >= TryEvery.count()) {
        lastTry.start();
        refused = refusesConnection(deviceUri);
    }
    return refused || SaysItCannotConnect(said.message) ||
           said.reasons.contains(QStringLiteral("offline-report")) ||
           said.reasons.contains(QStringLiteral("offline-warning")) ||
           said.reasons.contains(QStringLiteral("offline-error"));
}
