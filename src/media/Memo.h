#pragma once
// The media objects through which reports place a person's linked files: where
// a file lies, what kind of picture its name says it is, its size, and its
// export into a report's output folder under a safe name (BMP pictures as
// JPEG). Made, used and destroyed on the thread of one report run.
//
// One picture state per object: a photo object keeps one load state, one
// picture kind and one size, which its own operations and the material
// operations share. A picture is not held in memory: loading reads the size
// from the file's header; a BMP is decoded only to be converted on export.

#include <QString>

#include <cstdint>

class Stamboom;

// Picture kinds, by the file name's extension (AfbeeldingSoortVan).
enum AfbeeldingSoort : std::int32_t
{
    AfbeeldingOnbepaald = 0,
    AfbeeldingBitmap = 1,
    AfbeeldingJpeg = 2,
    AfbeeldingGif = 3,
    AfbeeldingAnder = 4, // another picture format of the table
    AfbeeldingGeen = 5,  // no picture (any other extension, or none)
};

// The kind of a file name by its extension, without regard to case.
std::int32_t AfbeeldingSoortVan(const QString& bestandsnaam);

class Memo
{
public:
    // full path: the file's folder and name ('/' or '\' separated); when no
    // file is found there, the file is read from the open tree's folder under
    // its bare name.
    Memo(const Stamboom* boom, const QString& volledigPad, const QString& omschrijving);
    virtual ~Memo();
    Memo(const Memo&) = delete;
    Memo& operator=(const Memo&) = delete;

    // The picture's height and width; -1 for an object that is no photo.
    virtual std::int32_t Hoogte();
    virtual std::int32_t Breedte();
    // Export into the folder (made by the caller), or only the export name.
    virtual void exprt(const QString& map);
    // With uitstellen, exports make their files durable only through the
    // caller's one sync of the folder afterwards (SyncFolders); by default each
    // file is synced as it is placed.
    void SyncUitstellen(bool uitstellen) { m_syncUitstellen = uitstellen; }
    virtual void Voorbereiden();
    virtual void VoorbereidenOrigineel();

    // The material operations, the same on an object of any class; a picture
    // needs converting (BMP) or is copied, and files that are no picture are
    // copied too.
    void MateriaalLaden();
    void MateriaalExporteren(const QString& map);
    void MateriaalVoorbereiden();
    void MateriaalVoorbereidenOrigineel();

    const QString& Bestandsnaam() const { return m_bestandsnaam; }
    const QString& Map() const { return m_map; }          // the full path's folder, as reports show it
    const QString& OpenMap() const { return m_openmap; }  // where the file is read from
    const QString& Exportnaam() const { return m_exportnaam; }
    const QString& Omschrijving() const { return m_omschrijving; }
    std::int32_t Afbeeldingsoort() const { return m_soort; }
    bool Geladen() const { return m_laadstatus == 2; }
    bool Voorbereid() const { return m_voorbereid; }
    // The checked real path of the file that is read; empty when none exists.
    const QString& Bron() const { return m_bron; }

    // Every character that is neither a letter nor a digit nor "." nor "-"
    // becomes "_", upper-case letters lower-case.
    static QString MaakExportNaam(const QString& tekst);

protected:
    // Loads (reads the size) once; a file that cannot be read is logged once
    // and not read again by this object.
    void Laad();
    // Export or preparation; photo: the rules of a photo object (kind 5 is not
    // exported), else of material.
    void Exporteer(const QString& map, bool photo);
    void Bereid(bool photo, bool origineel);

    std::int32_t m_laadstatus = 1; // 1 not loaded, 2 loaded
    QString m_bestandsnaam;
    QString m_openmap;
    QString m_map;
    QString m_exportnaam;
    QString m_omschrijving;
    const Stamboom* m_boom;
    bool m_voorbereid = false;
    std::int32_t m_soort = AfbeeldingOnbepaald;
    std::int32_t m_hoogte = 100;
    std::int32_t m_breedte = 100;
    QString m_bron;
    bool m_leesfout = false;
    bool m_syncUitstellen = false;

private:
    void Classificeer();
};

class MemoPhoto : public Memo
{
public:
    MemoPhoto(const Stamboom* boom, const QString& volledigPad, const QString& omschrijving);
    ~MemoPhoto() override;

    void load() { Laad(); }
    // The loaded picture's size, or 100 when no picture could be loaded.
    std::int32_t Hoogte() override;
    std::int32_t Breedte() override;
    void exprt(const QString& map) override;
    void Voorbereiden() override;
    void VoorbereidenOrigineel() override;
};

// Texts, films and sounds: built from the tree and the path alone, with an
// empty description.
class MemoText : public Memo
{
public:
    MemoText(const Stamboom* boom, const QString& volledigPad) : Memo(boom, volledigPad, QString()) {}
    ~MemoText() override;
};

class MemoMovie : public Memo
{
public:
    MemoMovie(const Stamboom* boom, const QString& volledigPad) : Memo(boom, volledigPad, QString()) {}
    ~MemoMovie() override;
};

class MemoSound : public Memo
{
public:
    MemoSound(const Stamboom* boom, const QString& volledigPad) : Memo(boom, volledigPad, QString()) {}
    ~MemoSound() override;
};
