/*
 * Keeps a table from tree object to private folder, guarded by one mutex, and derives every answer
 * about such a tree from it. Open makes the folder, enters it, switches the program to read-only
 * and then opens the tree; Is, Map and Werkmap look the entry up. RuimOp deletes the folder but
 * leaves the entry, while Vergeet drops the entry and leaves the disk alone. So RuimOp has to come
 * before Vergeet: once the entry is gone, the folder can no longer be found here.
 */
#include "tree/AlleenLezenKopie.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/GehoudenMap.h"
#include "platform/StwError.h"
#include "platform/TijdelijkeNamen.h"
#include "store/StoreFileSupport.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomPaden.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <mutex>

namespace AlleenLezenKopie {

namespace {

std::mutex& Slot()
{
    static std::mutex slot;
    return slot;
}

// The private folder of every tree opened for reading only.
std::map<const Stamboom*, QString>& Mappen()
{
    // The reference returned is unguarded: a caller holds Slot() for as long as it uses the map.
    static std::map<const Stamboom*, QString> mappen;
    return mappen;
}

void ZegFout(const QString& tekst)
{
    StwLog::Log(tekst);
    const StamboomDiensten d = HuidigeStamboomDiensten();
    if (d.Fout)
        d.Fout(tekst);
    else
        StoreSupport::ShowError(tekst);
}

// Removes the private folder pad whole; logs when it cannot.
void Verwijder(const QString& pad)
{
    // Makes a second removal harmless, and one for a tree without an entry, whose path is empty.
    if (pad.isEmpty() || !QFileInfo(pad).isDir()) return;
    const QFileInfo info(pad);
    bool weg = false;
    try {
        const GehoudenMap ouder(info.absolutePath(), true);
        // Windows refuses to delete a file that is marked read-only, so the attributes are reset
        // first.
        SetAttributesRecursive(pad, FILE_ATTRIBUTE_NORMAL);
        weg = ouder.VerwijderBoom(info.fileName());
    } catch (const StwError& fout) {
        StwLog::Log(fout.Message());
    }
    StwLog::Log((weg ? QStringLiteral("Alleen-lezen kopie verwijderd: ")
                     : QStringLiteral("[FOUT] Alleen-lezen kopie niet verwijderd: ")) +
                pad);
}

} // namespace

// A failure to make the folder returns before the table and ReadOnlyMode are touched, so there is
// nothing to undo.
bool Open(Stamboom& boom, const QString& pad, const QString& ouder, bool vragen)
{
    QString map;
    try {
        if (!QDir().mkpath(ouder)) throw StwError(QStringLiteral("Kan map niet aanmaken: ") + ouder);
        const GehoudenMap houder(ouder, true);
        map = houder.MaakTijdelijk(QLatin1String(TijdelijkeNamen::kAlleenLezen)).Pad();
    } catch (const StwError& fout) {
        StwLog::Log(fout.Message());
        ZegFout(Vertaal(QStringLiteral("De stamboom kan niet alleen-lezen worden geopend. Controleer of de schijf "
                                       "vol is, of dat er niet op de schijf geschreven mag worden.")));
        return false;
    }
    {
        // Entered before BoomOpenen, so that Is and Map already answer during the opening. The
        // block releases the lock first: the mutex is not recursive, and those calls take it
        // themselves.
        std::lock_guard lock(Slot());
        Mappen()[&boom] = map;
    }
    StwLog::Log(QStringLiteral("Stamboom ") + pad + QStringLiteral(" alleen-lezen openen in ") + map);
    // Read-only before anything of the tree is read: the opening then repairs,
    // converts and marks nothing.
    nsStirwen::ReadOnlyMode = true;
    const bool open = boom.BoomOpenen(pad, vragen);
    if (!open) {
        // A failure after the members were opened closed the tree, which
        // removed the folder; any other leaves it to this.
        Verwijder(map);
        nsStirwen::ReadOnlyMode = nsStirwen::ReadOnlyChoice.load();
        std::lock_guard lock(Slot());
        Mappen().erase(&boom);
    }
    return open;
}

bool Is(const Stamboom& boom)
{
    std::lock_guard lock(Slot());
    return Mappen().count(&boom) != 0;
}

QString Map(const Stamboom& boom)
{
    std::lock_guard lock(Slot());
    // Looked up with find, because operator[] would insert an empty entry and make Is answer true.
    const auto it = Mappen().find(&boom);
    return it == Mappen().end() ? QString() : it->second;
}

QString Werkmap(const Stamboom& boom, const QString& containerPath)
{
    // Ask this only while Is holds: with an empty Map the path would begin with a bare slash.
    return WerkmapVan(Map(boom) + u'/' + FileNamePart(containerPath));
}

void RuimOp(const Stamboom& boom)
{
    Verwijder(Map(boom));
}

// The pointer serves as a key and is not dereferenced. A stale entry would make a later tree at
// the same address count as read-only.
void Vergeet(const Stamboom* boom)
{
    std::lock_guard lock(Slot());
    Mappen().erase(boom);
}

QString Melding()
{
    return Vertaal(QStringLiteral("Deze stamboom is alleen-lezen geopend, omdat hij al geopend is in een ander "
                                  "venster van Stirwen. Sluit hem daar en open hem hier opnieuw om hem te wijzigen."));
}

} // namespace AlleenLezenKopie
