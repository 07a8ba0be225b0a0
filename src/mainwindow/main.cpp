#include "mainwindow/Programma.h"
#include "platform/CrashHandler.h"

int main(int argc, char** argv)
{
    // Before anything else, so that a crash in the start-up still ends as a report.
    CrashHandler::Install();
    return Programma::Start(argc, argv);
}
