#include "LineReader.h"

#include "Cp932.h"

#include <QFile>
#include <QFileInfo>

void SplitLines(QStringView text, const LineReceiver& receive)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool lastLine = end < 0;
        if (lastLine)
            end = text.size();
        qsizetype lineEnd = end;
        if (!lastLine && lineEnd > start && text[lineEnd - 1] == u'\r')
            --lineEnd;
        receive(text.sliced(start, lineEnd - start).toString());
        start = end + 1;
    }
}

std::optional<ReadError> ReadLines(const QString& path, const LineReceiver& receive)
{
    const QFileInfo info(path);
    if (!info.exists())
        return ReadError{ReadError::Kind::Missing, path, {}};
    if (!info.isFile())
        return ReadError{ReadError::Kind::NotAFile, path, {}};

    QByteArray bytes;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return ReadError{ReadError::Kind::Unreadable, path, file.errorString()};
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return ReadError{ReadError::Kind::Unreadable, path, file.errorString()};
    }
    SplitLines(DecodeCp932(bytes), receive);
    return std::nullopt;
}

std::optional<ReadError> ReadReading(const ReadingFiles& files, QStringList& lines)
{
    QStringList read;
    for (const QString& path : files) {
        if (auto error = ReadLines(path, [&read](const QString& line) { read.append(line); }))
            return error;
    }
    lines = std::move(read);
    return std::nullopt;
}
