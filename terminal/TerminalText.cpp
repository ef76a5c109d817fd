/*
 * Turns text into the bytes of the terminal's character set and writes them to a stream.
 * TerminalBytes returns UTF-8 unchanged for UTF-8 and C locales, and also when iconv offers no
 * conversion; otherwise it converts in rounds through a fixed buffer. WriteToTerminal sends the
 * result and flushes it at once.
 */
#include "terminal/TerminalText.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace
{

// The character set names the C library gives the C locale.
bool IsCLocaleSet(const char* codeset)
{
    return std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0;
}

} // namespace

QByteArray TerminalBytes(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const char* codeset = nl_langinfo(CODESET);
    if (std::strcmp(codeset, "UTF-8") == 0 || IsCLocaleSet(codeset))
        return utf8;
    const iconv_t converter = iconv_open((QByteArray(codeset) + "//TRANSLIT").constData(), "UTF-8");
    if (converter == iconv_t(-1))
        return utf8;

    QByteArray out;
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char buffer[4096];
    while (inLeft > 0) {
        char* at = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(converter, &in, &inLeft, &at, &outLeft);
        out.append(buffer, qsizetype(at - buffer));
        // E2BIG only means the buffer is full: its bytes are already in out, and in and inLeft
        // stand where the next round goes on.
        if (done != size_t(-1) || errno == E2BIG)
            continue;
        // Neither the character nor a transliteration of it: a question mark in its place.
        out.append('?');
        ++in;
        --inLeft;
        // Continuation bytes have the form 10xxxxxx; skipping them gives a three-byte character
        // one question mark, not three.
        while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
            ++in;
            --inLeft;
        }
    }
    // With null input iconv writes whatever returns a stateful encoding to its initial state.
    char* at = buffer;
    size_t outLeft = sizeof buffer;
    iconv(converter, nullptr, nullptr, &at, &outLeft);
    out.append(buffer, qsizetype(at - buffer));
    iconv_close(converter);
    return out;
}

void WriteToTerminal(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = TerminalBytes(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
