#pragma once
// The source tree of this build, for tests that read sources, documents,
// shipped templates or fixture files: STIRWEN_SOURCE_DIR when it is set (CTest
// sets it), otherwise the folder the build was configured from. Never taken
// from the working folder or from a relative __FILE__, so a test binary finds
// its files from whatever folder it is started in. Without a trailing '/'.

#include <QString>

QString BronMap();
