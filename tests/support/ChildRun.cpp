/*
 * Starts the running test executable again with a gtest filter, blocks until it ends and turns its
 * end into a ChildRunResult.
 */
#include "support/ChildRun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

ChildRunResult RunTestChild(const QString& filter, const QList<QPair<QString, QString>>& variables)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ChildRunResult result;
    // After the time limit the result keeps its defaults, normalExit false and exitCode -1. The
    // wait after kill() lets the process end first, so that the output read next includes what it
    // wrote before dying.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        result.output = QString::fromLocal8Bit(child.readAll());
        return result;
    }
    result.output = QString::fromLocal8Bit(child.readAll());
    result.normalExit = child.exitStatus() == QProcess::NormalExit;
    result.exitCode = child.exitCode();
    return result;
}
