// Renders the SVG icon as a square picture of one size:
//   render-icon SVG SIZE FILE
// FILE.png for desktops that take no SVG; FILE.argb the pixels themselves (32-bit ARGB in the
// machine's order, not premultiplied, row after row), which a program shows without decoding.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: render-icon SVG SIZE FILE.png|FILE.argb\n");
        return 2;
    }
    const int size = QByteArray(argv[2]).toInt();
    const QString output = QString::fromLocal8Bit(argv[3]);
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "render-icon: %s\n", qPrintable(reader.errorString()));
        return 1;
    }
    if (output.endsWith(QLatin1StringView(".argb"))) {
        const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
        QFile file(output);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes()) !=
                pixels.sizeInBytes() ||
            !file.flush()) {
            std::fprintf(stderr, "render-icon: %s\n", qPrintable(file.errorString()));
            return 1;
        }
        return 0;
    }
    if (!image.save(output, "PNG")) {
        std::fprintf(stderr, "render-icon: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
