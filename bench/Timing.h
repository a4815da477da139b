#pragma once

#include <QList>
#include <algorithm>

namespace tevaro::bench {

// Median of measured times in milliseconds (0 without samples).
inline double median(QList<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const qsizetype n = samples.size();
    return n % 2 ? samples.at(n / 2) : (samples.at(n / 2 - 1) + samples.at(n / 2)) / 2;
}

// The q-quantile (0 = lowest, 1 = highest) of the samples, interpolated
// between neighbours (0 without samples).
inline double quantile(QList<double> samples, double q)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const double at = q * double(samples.size() - 1);
    const qsizetype below = qsizetype(at);
    if (below + 1 >= samples.size())
        return samples.last();
    return samples.at(below) + (at - double(below)) * (samples.at(below + 1) - samples.at(below));
}

} // namespace tevaro::bench
