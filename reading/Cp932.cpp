#include "reading/Cp932.h"

#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace
{

constexpr const char* Cp932 = "CP932";
constexpr const char* Utf16 =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

class Converter
{
public:
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (isOpen())
            iconv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool isOpen() const { return handle != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns false with errno set where it had to stop.
    bool convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft)
    {
        auto* input = const_cast<char*>(in);
        const bool done = iconv(handle, &input, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
        in = input;
        return done;
    }

    void reset() { iconv(handle, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t handle;
};

} // namespace

QString DecodeCp932(QByteArrayView bytes)
{
    // Each byte gives at most one UTF-16 unit: every character of the code page is in the
    // Basic Multilingual Plane, and a bad byte becomes a single replacement character.
    QString text(bytes.size(), Qt::Uninitialized);
    Converter converter(Utf16, Cp932);
    if (!converter.isOpen())
        qFatal("iconv has no CP932 conversion");

    const char* in = bytes.data();
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* out = reinterpret_cast<char*>(text.data());
    size_t outLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
    while (!converter.convert(in, inLeft, out, outLeft)) {
        if (errno != EILSEQ && errno != EINVAL)
            break;
        const char16_t replacement = QChar::ReplacementCharacter;
        std::memcpy(out, &replacement, sizeof replacement);
        out += sizeof replacement;
        outLeft -= sizeof replacement;
        ++in;
        --inLeft;
        converter.reset();
    }
    text.truncate(static_cast<qsizetype>(out - reinterpret_cast<char*>(text.data())) /
                  static_cast<qsizetype>(sizeof(char16_t)));
    return text;
}

std::optional<QByteArray> EncodeCp932(const QString& text)
{
    // Two bytes a character at most.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    Converter converter(Cp932, Utf16);
    if (!converter.isOpen())
        qFatal("iconv has no CP932 conversion");

    const char* in = reinterpret_cast<const char*>(text.constData());
    size_t inLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
    char* out = bytes.data();
    size_t outLeft = static_cast<size_t>(bytes.size());
    if (!converter.convert(in, inLeft, out, outLeft))
        return std::nullopt;
    bytes.truncate(out - bytes.data());
    return bytes;
}
