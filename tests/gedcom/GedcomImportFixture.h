#pragma once
// A small handler table for the tests and benchmarks of the import run: INDI
// records become persons (number, sex, given names and surname, general notes
// from their NOTE lines and from tags outside the tag map reported with
// ReportUnsupportedTag); every NOTE line of a person is read with ReadNote and
// every SOUR line with ReadSource; FAM records become partner and parent-child relations, both
// through the run's bulk paths. It is a fixture, not the program's record
// handlers.

#include "gedcom/GedcomImport.h"
#include "store/StoreFileSupport.h"
#include "tree/StamboomDiensten.h"

#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

struct TestHandlerTabel
{
    // A handler call throws (StwError "Testfout in record N") at this record of
    // the record pass, counted from 1 over families then persons; 0 never.
    std::int64_t gooiBijRecord = 0;
    // Records handed to the table so far.
    std::int64_t records = 0;
    // Per person (number, id): the source ids read, the general note stored.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> bronnen;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> notities;
};

// The path of a committed fixture file (tests/gedcom/data/<naam>), whatever the
// working folder: the source folder comes from the build (or from
// STIRWEN_SOURCE_DIR when it is set).
QString GedcomTestBestand(const QString& naam);

// Installs the INDI and FAM handlers of the table in the run's reader.
void InstalleerTestHandlers(GedcomImport& run, TestHandlerTabel& tabel);

// The lines of a run's skip report after its heading; one line "<geen
// overzicht>" when there is none.
QStringList OverslagRegels(const GedcomImportOpties& opties);

// What a test of the import run sets up around it: the store's messages
// gathered, the tree's services empty (no dialogs), this thread the store's,
// the run's log gathered as "E: " (error) and "I: " (information) lines.
// Undone when it goes.
struct ImportTestOmgeving
{
    explicit ImportTestOmgeving(GedcomImport& run);
    ~ImportTestOmgeving();
    ImportTestOmgeving(const ImportTestOmgeving&) = delete;
    ImportTestOmgeving& operator=(const ImportTestOmgeving&) = delete;

    QStringList log;
    QStringList meldingen;

private:
    StoreSupport::MessageSink m_vorigeSink;
    StamboomDiensten m_vorigeDiensten;
};
