#pragma once
// What the tests of interrupted and killed conversions share: a movie long enough to be caught
// while it records, and the temporaries a conversion keeps beside its output.

#include <QString>
#include <QStringList>

namespace fw::test {

// Writes `path`: a large stage (2000 x 2000) with a square moving over 3000 frames at 10 per
// second, which takes minutes to record. Returns `path`.
QString WriteLongMovie(const QString& path);

// The temporaries in `folder` (".NAME.<pid>-<random>.part"), sorted; with `target`, only those
// of that output name.
QStringList Temporaries(const QString& folder, const QString& target = {});

// The process named in a temporary's name, or 0.
long TemporaryMaker(const QString& name);

// Waits (up to a minute) until `count` temporaries show in `folder`.
bool WaitForTemporaries(const QString& folder, int count = 1, const QString& target = {});

}  // namespace fw::test
