/*
 * Launches the built converter in a child process under Qt's offscreen platform. StartConvert
 * hands the running QProcess back to the caller; RunConvert also gives the run its own temporary
 * folder, waits, and collects the exit status and both output streams. FolderEntries and
 * SwfSamples serve tests that inspect what a run wrote or need the shared movies.
 */
#include "tests/cli/cli_runner.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fw::test {

void StartConvert(QProcess& process, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets Qt start without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    // Unlike RunConvert, this does not replace TMPDIR.
    process.start(QStringLiteral(FRAMEWELD_CONVERT), args);
}

CliResult RunConvert(const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A temporary folder of its own per run: nothing one run leaves there meets another's.
    QTemporaryDir tmp;
    if (tmp.isValid()) env.insert("TMPDIR", tmp.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(FRAMEWELD_CONVERT), args);
    CliResult result;
    // The wait lasts five minutes. On timeout the process is killed and an empty result with exit
    // code -1 is returned.
    if (!process.waitForFinished(300000)) {
        ADD_FAILURE() << "frameweld-convert did not finish: " << args.join(' ').toStdString();
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A run that ends by a signal gives -1 instead of an exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Hidden and system entries are listed so leftover temporaries show; "." and ".." are left out.
QStringList FolderEntries(const QString& path) {
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString SwfSamples() {
    const QString shared = qEnvironmentVariable("FRAMEWELD_SHARED");
    // The relative default depends on the test's working directory.
    const QString folder =
        (shared.isEmpty() ? QStringLiteral("../../../shared") : shared) + "/swf-samples";
    return QDir(folder).exists() ? folder : QString();
}

}  // namespace fw::test
