#include "mainwindow/Programma.h"

int main(int argc, char** argv)
{
    return Programma::Start(argc, argv);
}
