#pragma once
// A small marker file written whole under its name in a held folder: written
// to a temporary of the folder, synced, renamed into place only when no file of
// that name is there, and the folder synced, so a kill leaves no marker or the
// whole one. Throws StwError naming the marker when a step fails.

#include <QByteArray>
#include <QString>

class GehoudenMap;

void SchrijfMarkering(const GehoudenMap& map, const QString& marker, const QByteArray& inhoud,
                      bool zonderWijzigMerken = false);
