#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tevaro::test {

// The text layer of a PDF as a reader's search or copy finds it
// (pdftotext from poppler-utils, page layout kept), one string per line
// with its blanks simplified; empty lines are left out. Returns the
// failure's description as its only line when the text cannot be read.
inline QStringList pdfTextLines(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {QStringLiteral("pdftotext failed: ") + p.errorString() + QString::fromUtf8(p.readAllStandardError())};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString s = line.simplified();
        if (!s.isEmpty())
            lines << s;
    }
    return lines;
}

} // namespace tevaro::test
