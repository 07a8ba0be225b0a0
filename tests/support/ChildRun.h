#pragma once
// Runs this test binary again as a child process that runs one test only, with
// extra environment variables: the crash tests kill such a child at a chosen
// step and then look at what it left behind.

#include <QList>
#include <QPair>
#include <QString>

struct ChildRunResult
{
    bool normalExit = false; // false: killed, or not ended within the time limit
    int exitCode = -1;
    QString output; // standard output and error together
};

// Starts the child with "--gtest_filter=<filter>" and the variables added to
// this process's environment, and waits up to a minute for it.
ChildRunResult RunTestChild(const QString& filter, const QList<QPair<QString, QString>>& variables);
