#pragma once

#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <functional>

// The median in milliseconds of runs of the step; prepare runs before each, untimed.
inline double medianMs(int runs, const std::function<void(int)>& prepare, const std::function<void()>& step)
{
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        prepare(run);
        QElapsedTimer timer;
        timer.start();
        step();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
