#include "printing/cups/PrinterReach.h"

#include <QLatin1StringView>

namespace
{

// What CUPS's socket, ipp and lpd backends say while they cannot connect to the printer, in
// English and as CUPS's Japanese catalogue says it: a backend writes its messages in the
// language the job was sent in, the user's.
constexpr const char* NotConnecting[] = {
    "The printer may not exist or is unavailable at this time.",
    "プリンターは現在存在しないか、使用できないようです。",
    "The printer is unreachable at this time.",
    "プリンターには現在到達できません。",
    "The printer is not responding.",
    "プリンターが応答していません。",
    "The printer did not respond.",
    "プリンターが応答しません。",
    "The printer is offline.",
    "プリンターはオフラインです。",
    "The printer is not connected.",
    "プリンターは接続されていません。",
    "Unable to locate printer.",
    "プリンターが見つかりません。",
};

} // namespace

bool SaysUnreachable(const PrinterCondition& said)
{
    for (const QString& reason : said.reasons) {
        if (reason.startsWith(QLatin1StringView("offline-")))
            return true;
    }
    const QString message = said.message.trimmed();
    for (const char* words : NotConnecting) {
        if (!message.isEmpty() && message == QString::fromUtf8(words))
            return true;
    }
    return false;
}
