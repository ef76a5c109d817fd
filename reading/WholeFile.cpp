#include "reading/WholeFile.h"

#include <QFile>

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
    if (::fstat(file.get(), &status) == 0 && status.st_size > 0)
        read.reserve(qsizetype(status.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count == 0)
            break;
        if (count < 0) {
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
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("読む権限がありません");
    case ENOENT:
        return QStringLiteral("ファイルがありません");
    case EISDIR:
        return QStringLiteral("フォルダーです");
    case ELOOP:
        return QStringLiteral("シンボリックリンクがたどりきれません");
    case ENAMETOOLONG:
        return QStringLiteral("名前が長すぎます");
    case EIO:
        return QStringLiteral("装置の読み書きでエラーが起きました");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("装置がありません");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます");
    case ENOMEM:
        return QStringLiteral("メモリーが足りません");
    case EFBIG:
    case EOVERFLOW:
        return QStringLiteral("ファイルが大きすぎます");
    case EAGAIN:
        return QStringLiteral("ほかのプログラムが使用中です");
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ESTALE:
        return QStringLiteral("ネットワーク上のファイルに届きません");
    case EINVAL:
        return QStringLiteral("読み込めない種類のファイルです");
    default:
        return QStringLiteral("システムのエラーです（エラー番号 %1）").arg(errorNumber);
    }
}
