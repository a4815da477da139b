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

} // namespace tevaro::bench
