/*
 * Writes the files that tests read back. A whole reading goes file by file through
 * WriteReadingFile, which encodes the lines as CP932, and on to WriteBytes, which writes them
 * unchanged.
 */
#include "tests/support/Fixtures.h"

#include "reading/Cp932.h"

#include <QDir>
#include <QFile>
#include <QTest>

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Opening with WriteOnly empties an existing file first. A short write counts as a failure
    // too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        const QByteArray message = "cannot write " + QFile::encodeName(path);
        // This marks the running test as failed but does not leave it, so the caller carries on.
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    }
}

void WriteReadingFile(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += EncodeCp932(line).value() + "\r\n";
    WriteBytes(path, bytes);
}

const QStringList FilesOf19790101 = {"opening1.txt", "opening2.txt", "14.txt", "26.txt", "35.txt"};

void WriteReadingOf19790101(const QString& folder,
                            const std::function<QStringList(const QString& name)>& linesOf)
{
    for (const QString& name : FilesOf19790101)
        WriteReadingFile(QDir(folder).filePath(name), linesOf(name));
}

QByteArray OneEmptyPage()
{
    // The page has no Contents entry, so it draws nothing.
    return QByteArrayLiteral("%PDF-1.4\n"
                             "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                             "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                             "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> "
                             "endobj\n"
                             "trailer << /Root 1 0 R >>\n%%EOF\n");
}
