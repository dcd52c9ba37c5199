#pragma once
// Runs the built frameweld-convert as a user would and collects what it says.

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace fw::test {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

CliResult RunConvert(const QStringList& args);

// Starts frameweld-convert in `process` as RunConvert does, without waiting.
void StartConvert(QProcess& process, const QStringList& args);

// Every entry of a folder (hidden ones too), sorted.
QStringList FolderEntries(const QString& path);

// The folder of the shared SWF samples, or empty when it is missing.
QString SwfSamples();

}  // namespace fw::test
