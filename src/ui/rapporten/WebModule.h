#pragma once
// Finds and loads the web module (WebMotor.h) once, on first use, from the
// program's own folder (or its ../lib/stirwen/ when installed that way). Only
// those places are searched: the module is code the program runs, so no
// setting, argument or environment variable can point elsewhere. A module that
// is missing, of another version or without its entry is reported once in the
// log and gives null; the windows then show a plain message in place of the page.

#include "ui/rapporten/WebMotor.h"

namespace WebLader {

// Before the application object is made: the engine, loaded later, renders
// with OpenGL contexts shared across the program, which Qt fixes at that point.
void VoorDeApplicatie();

const WebMotor::Module* Motor();

// Why Motor() gave null (empty while it did not).
QString Fout();

// The module's file name, for the message a window shows without it.
QString Bestandsnaam();

} // namespace WebLader
