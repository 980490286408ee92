#pragma once
// The launch code that the updater passes as the note-book's first argument and that the note-book
// checks at its start: 8 decimal digits formed from the local date by a fixed rule (not the date itself).
// It changes once a day, so a launch can fail only across midnight. Both programs use this one definition.
#include <QDate>
#include <QString>

namespace platform {

inline QString LaunchTimeCode(const QDate& date)
{
    constexpr qint64 kModulus = 100000000; // 8 digits
    constexpr qint64 kFactor = 7919;       // prime to the modulus: no two days within 270 000 years share a code
    constexpr qint64 kOffset = 36541;
    const qint64 day = date.toJulianDay();
    const qint64 code = ((day * kFactor + kOffset) % kModulus + kModulus) % kModulus;
    return QStringLiteral("%1").arg(code, 8, 10, QLatin1Char('0'));
}

// The code for today's local date.
inline QString LaunchTimeCode()
{
    return LaunchTimeCode(QDate::currentDate());
}

} // namespace platform
