#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// text in the encoding of the locale's character set (LC_CTYPE, as set by QCoreApplication),
// so that a terminal in EUC-JP shows it as one in UTF-8 does. A character that set lacks
// comes out as the C library transliterates it. The C locale, which names no language and no
// terminal, keeps UTF-8.
QByteArray TerminalBytes(const QString& text);

void WriteToTerminal(std::FILE* stream, const QString& text);
