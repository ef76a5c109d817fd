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
// Japanese like every other word of the program. The bytes go straight into their array.
std::optional<FileReadFailure> ReadWholeFile(const QString& path, qint64 limit, QByteArray& bytes)
{
    const auto failed = [](int error) {
        return FileReadFailure{FileReadFailure::Kind::System, SystemReasonText(error)};
    };
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return failed(errno);

    struct stat status {
    };
    if (::fstat(file.get(), &status) != 0)
        return failed(errno);
    if (status.st_size > limit)
        return FileReadFailure{FileReadFailure::Kind::TooLarge, {}, qint64(status.st_size)};
    // One byte more than the size, to see the end at once; room again as a file grows, to a
    // byte past the limit, where it is too large whatever follows.
    constexpr qint64 Chunk = 65536;
    QByteArray read(qsizetype(std::min<qint64>(status.st_size + 1, limit + 1)), Qt::Uninitialized);
    qint64 filled = 0;
    for (;;) {
        if (filled == read.size()) {
            if (filled > limit)
                return FileReadFailure{FileReadFailure::Kind::TooLarge, {}, -1};
            read.resize(qsizetype(std::min(filled + Chunk, limit + 1)));
        }
        const ssize_t count =
            ::read(file.get(), read.data() + filled, size_t(read.size() - filled));
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return failed(errno);
        }
        filled += count;
    }
    read.truncate(qsizetype(filled));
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
