#pragma once

#include <QStringList>
#include <QTextStream>

namespace tevaro::bench {

// tevaro-bench generate | approve | query: see usage().
class BenchCommandLine
{
public:
    BenchCommandLine(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}
    int run(const QStringList &arguments);
    static QString usage();

private:
    int fail(const QString &line);

    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace tevaro::bench
