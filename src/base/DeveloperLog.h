#pragma once
// The developer log: exceptions and error texts for the developer, separate from
// the user's log file. It does nothing until the program activates it by giving
// it a writer; it never raises and never reports anything back to its caller.

#include <QString>

#include <exception>
#include <functional>

// Receives the label ("libMemory::MemNew", "objDataFile::Init") and the text.
using DeveloperLogWriter = std::function<void(const QString& label, const QString& text)>;

// Installs the writer (an empty one switches the log off); gives back the previous.
DeveloperLogWriter ZetDeveloperLogWriter(DeveloperLogWriter writer);
bool DeveloperLogActive();

void DeveloperLogError(const QString& text);
// A line under a label ("nsStirwen::PrivacyPerThread").
void DeveloperLogLine(const QString& label, const QString& text);
void DeveloperLogException(const QString& label, const std::exception& error);
