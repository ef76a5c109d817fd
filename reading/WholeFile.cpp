/*
 * Reads a file into memory through POSIX calls and puts errno values into Japanese words.
 * ReadWholeFile collects the content in a buffer of its own and moves it to the caller only at the
 * end of the file, so a failure leaves the caller's bytes untouched. A failed read has its errno
 * worded before the descriptor is closed, as closing could change it.
 */
#include "reading/WholeFile.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A descriptor closed on every way out.
class Descriptor
{
public:
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would close the same descriptor number twice, the second time perhaps after another
    // open had reused it.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

} // namespace

// The descriptor's errno, not QFile's English error string: the user reads the reason in
// Japanese like every other word of the program.
std::optional<QString> ReadWholeFile(const QString& path, QByteArray& bytes)
{
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return SystemReasonText(errno);

    struct stat status {
    };
    QByteArray read;
    // The size only saves reallocations: files under /proc report 0 and a file may grow meanwhile,
    // so the loop goes on until read returns 0.
    if (::fstat(file.get(), &status) == 0 && status.st_size > 0)
        read.reserve(qsizetype(status.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count == 0)
            break;
        if (count < 0) {
            // A signal came before any byte was read, so the same read is tried again.
            if (errno == EINTR)
                continue;
            return SystemReasonText(errno);
        }
        read.append(chunk, qsizetype(count));
    }
    bytes = std::move(read);
    return std::nullopt;
}

QString SystemReasonText(int errorNumber)
{
    // Each reason's errno values; 0, which is no error, fills the rest.
    struct Reason {
        std::array<int, 4> errors;
        QStringView words;
    };
    static const Reason reasons[] = {
        {{EACCES, EPERM}, u"読む権限がありません"},
        {{ENOENT}, u"ファイルがありません"},
        {{EISDIR}, u"フォルダーです"},
        {{ELOOP}, u"シンボリックリンクがたどりきれません"},
        {{ENAMETOOLONG}, u"名前が長すぎます"},
        {{EIO}, u"装置の読み書きでエラーが起きました"},
        {{ENXIO, ENODEV}, u"装置がありません"},
        {{EMFILE, ENFILE}, u"開いているファイルが多すぎます"},
        {{ENOMEM}, u"メモリーが足りません"},
        {{EFBIG, EOVERFLOW}, u"ファイルが大きすぎます"},
        {{EAGAIN}, u"ほかのプログラムが使用中です"},
        {{ETIMEDOUT, EHOSTDOWN, EHOSTUNREACH, ESTALE}, u"ネットワーク上のファイルに届きません"},
        {{EINVAL}, u"読み込めない種類のファイルです"},
    };
    for (const Reason& reason : reasons) {
        // Without the test for 0, error number 0 would match the zeros that pad the first entry
        // and be reported as a missing permission.
        if (errorNumber != 0 && std::find(reason.errors.begin(), reason.errors.end(),
                                          errorNumber) != reason.errors.end())
            return reason.words.toString();
    }
    return QStringLiteral("システムのエラーです（エラー番号 %1）").arg(errorNumber);
}
