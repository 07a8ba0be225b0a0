#pragma once
// A small set of record writers for the tests and benchmarks of the export run:
// INDI records with the name, the sex and the FAMS/FAMC pointers, the families
// collected on the way and written as FAM records with HUSB, WIFE and CHIL. It
// is the mirror of the import's test handlers (GedcomImportFixture), not the
// program's record writers.

#include "gedcom/GedcomExport.h"

GedcomRecordSchrijvers TestRecordSchrijvers();
