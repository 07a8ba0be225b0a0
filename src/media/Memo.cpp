/*
 * Finds a linked file, classifies it by the extension of its name, reads a picture's size and
 * places a copy, or for a bitmap a JPEG, in an export folder. The constructor settles the folder
 * the file is read from, and loading, export and preparation all build on that folder and on one
 * shared kind and load state. Export loads first, because the kind and, for a bitmap, a readable
 * header decide what follows. Export and preparation share one flag, so whichever runs first on an
 * object makes the later ones do nothing.
 */
#include "media/Memo.h"

#include "base/DeveloperLog.h"
#include "base/PathTools.h"
#include "media/AfbeeldingLezer.h"
#include "media/ExportPlaats.h"
#include "platform/Jpeg.h"
#include "tree/Stamboom.h"

#include <QFileInfo>
#include <QImage>

#include <array>

namespace {

// One extension and the picture kind it stands for. The extension is lower case with its leading
// dot, as AfbeeldingSoortVan lowers the name's extension before comparing.
struct SoortRij
{
    std::int32_t soort;
    const char16_t* extensie;
};

// The count must equal the number of rows: a row short would be zero-filled with kind
// AfbeeldingOnbepaald, which the search does not skip. Only ".bmp" has the kind that is converted
// on export; ".dib" is kind 4 and is copied as it is.
constexpr std::array<SoortRij, 38> kSoorten = {{
    {AfbeeldingBitmap, u".bmp"},  {AfbeeldingJpeg, u".jpg"},   {AfbeeldingJpeg, u".jpeg"},
    {AfbeeldingGif, u".gif"},     {AfbeeldingAnder, u".tiff"}, {AfbeeldingAnder, u".tif"},
    {AfbeeldingAnder, u".png"},   {AfbeeldingAnder, u".wmf"},  {AfbeeldingAnder, u".emf"},
    {AfbeeldingAnder, u".fax"},   {AfbeeldingAnder, u".bw"},   {AfbeeldingAnder, u".rgb"},
    {AfbeeldingAnder, u".rgba"},  {AfbeeldingAnder, u".sgi"},  {AfbeeldingAnder, u".cel"},
    {AfbeeldingAnder, u".pic"},   {AfbeeldingAnder, u".tga"},  {AfbeeldingAnder, u".vst"},
    {AfbeeldingAnder, u".icb"},   {AfbeeldingAnder, u".vda"},  {AfbeeldingAnder, u".win"},
    {AfbeeldingAnder, u".pcx"},   {AfbeeldingAnder, u".pcc"},  {AfbeeldingAnder, u".scr"},
    {AfbeeldingAnder, u".pcd"},   {AfbeeldingAnder, u".ppm"},  {AfbeeldingAnder, u".pgm"},
    {AfbeeldingAnder, u".pbm"},   {AfbeeldingAnder, u".cut"},  {AfbeeldingAnder, u".pal"},
    {AfbeeldingAnder, u".rla"},   {AfbeeldingAnder, u".rpf"},  {AfbeeldingAnder, u".rle"},
    {AfbeeldingAnder, u".dib"},   {AfbeeldingAnder, u".psd"},  {AfbeeldingAnder, u".pdd"},
    {AfbeeldingAnder, u".psp"},   {AfbeeldingGeen, u""},
}};

// The labels of a failed load, by picture kind.
QString LaadLabel(std::int32_t soort)
{
    // The number in the label is not the kind: a JPEG is kind 2 but logs (3), and kind 4 logs (2).
    switch (soort) {
    case AfbeeldingBitmap: return QStringLiteral("MemoPhoto::load (1)");
    case AfbeeldingJpeg: return QStringLiteral("MemoPhoto::load (3)");
    case AfbeeldingGif: return QStringLiteral("MemoPhoto::load (4)");
    default: return QStringLiteral("MemoPhoto::load (2)");
    }
}

const QString kExportLabel = QStringLiteral("MemoPhoto::exprt");

// The real path of an existing regular file of that name in the folder (no
// link leading out of it), else empty.
QString BestaandIn(const QString& map, const QString& naam)
{
    if (map.isEmpty() || naam.isEmpty()) return QString();
    const QString echt = StoredPathInside(map, naam);
    if (echt.isEmpty()) return QString();
    const QFileInfo info(echt);
    // A folder that bears the name counts as not found.
    return info.isFile() ? echt : QString();
}

} // namespace

std::int32_t AfbeeldingSoortVan(const QString& bestandsnaam)
{
    // Only the name is looked at, never the content: "Scan.JPEG" becomes ".jpeg" and gives kind 2
    // even if no such file exists.
    const QString extensie = FileExtension(bestandsnaam).toLower();
    for (const SoortRij& rij : kSoorten)
        if (rij.soort != AfbeeldingGeen && extensie == QStringView(rij.extensie)) return rij.soort;
    return AfbeeldingGeen;
}

// m_map keeps the folder of the given path for display, while m_openmap moves to the tree's folder
// when the file is not found. It stays there even if the second search fails too, and m_bron is
// then empty.
Memo::Memo(const Stamboom* boom, const QString& volledigPad, const QString& omschrijving)
    : m_bestandsnaam(FileNamePart(volledigPad)), m_openmap(FolderPart(volledigPad)), m_map(m_openmap),
      m_omschrijving(omschrijving), m_boom(boom)
{
    m_bron = BestaandIn(m_openmap, m_bestandsnaam);
    // Not found in its own folder: the tree's folder, under the bare name only.
    if (m_bron.isEmpty() && m_boom) {
        m_openmap = m_boom->Map();
        m_bron = BestaandIn(m_openmap, m_bestandsnaam);
    }
}

Memo::~Memo() = default;

// The virtual operations do nothing on an object that is no photo: the export name stays empty and
// the object does not count as prepared. Only the material operations act on it.
std::int32_t Memo::Hoogte() { return -1; }
std::int32_t Memo::Breedte() { return -1; }
void Memo::exprt(const QString&) {}
void Memo::Voorbereiden() {}
void Memo::VoorbereidenOrigineel() {}

void Memo::Classificeer()
{
    // The kind is settled once, as the name does not change after construction.
    if (m_soort == AfbeeldingOnbepaald) m_soort = AfbeeldingSoortVan(m_bestandsnaam);
}

void Memo::Laad()
{
    // Status 2 is final, so the header is read successfully at most once.
    if (m_laadstatus != 1) return;
    Classificeer();
    // The range test relies on the order of the enum: kinds 1 to 4 are pictures, 5 is not.
    if (m_leesfout || m_soort < AfbeeldingBitmap || m_soort > AfbeeldingAnder) return;
    // A missing file leaves everything as it was.
    const QString bron = BestaandIn(m_openmap, m_bestandsnaam);
    // The status stays 1 and no error is noted, so a later call looks for the file again. After a
    // read error, by contrast, m_leesfout stops each further attempt.
    if (bron.isEmpty()) return;
    m_bron = bron;
    QSize maat;
    QString reden;
    if (!Media::LeesMaat(bron, maat, reden)) {
        m_leesfout = true;
        DeveloperLogLine(LaadLabel(m_soort), bron + QStringLiteral(": ") + reden);
        return;
    }
    m_hoogte = maat.height();
    m_breedte = maat.width();
    m_laadstatus = 2;
}

void Memo::Exporteer(const QString& map, bool photo)
{
    if (m_voorbereid) return;
    // Set before any work, so a failed export is not tried again on this object.
    m_voorbereid = true;
    Laad();
    if (m_soort == AfbeeldingBitmap) {
        // Without a readable header there is nothing to convert; Laad has already logged a read
        // error.
        if (m_laadstatus != 2) return;
        QString reden;
        QImage beeld = Media::LeesAfbeelding(m_bron, QSize(), reden);
        QByteArray bytes;
        if (!beeld.isNull()) {
            // The encoder gets the raw pixels, three bytes each. The line length goes along
            // separately because QImage pads lines to four bytes: a width of 5 has 15 bytes of
            // pixels in a line of 16.
            beeld = beeld.convertToFormat(QImage::Format_RGB888);
            if (beeld.isNull())
                reden = QStringLiteral("onvoldoende geheugen");
            else
                Jpeg::Encode(beeld.constBits(), beeld.width(), beeld.height(),
                             static_cast<int>(beeld.bytesPerLine()), Jpeg::kStandardQuality, bytes, reden);
        }
        // Empty bytes are the one sign of failure for decoding, converting and encoding alike;
        // reden holds the cause from whichever step failed.
        if (bytes.isEmpty()) {
            DeveloperLogLine(kExportLabel, m_bron + QStringLiteral(": ") + reden);
            return;
        }
        // The old extension goes before the new one is added: "Foto 1.bmp" becomes "foto_1.jpg".
        const QString naam = MaakExportNaam(StripExtension(m_bestandsnaam)) + QStringLiteral(".jpg");
        m_exportnaam = Media::PlaatsBytes(map, naam, bytes, kExportLabel,
                                          m_syncUitstellen ? FileSync::Deferred : FileSync::Now);
        return;
    }
    // A photo object copies kinds 2 to 4, material kinds 2 to 5. A text file is thus copied as
    // material but skipped by a photo object.
    const bool gekopieerd = m_soort >= AfbeeldingJpeg && m_soort <= (photo ? AfbeeldingAnder : AfbeeldingGeen);
    if (!gekopieerd) return;
    m_exportnaam = Media::PlaatsBestand(map, MaakExportNaam(m_bestandsnaam),
                                        BestaandIn(m_openmap, m_bestandsnaam), kExportLabel,
                                        m_syncUitstellen ? FileSync::Deferred : FileSync::Now);
}

// Settles only the export name; no file is read or written, so the name says nothing about whether
// the file exists.
void Memo::Bereid(bool photo, bool origineel)
{
    if (m_voorbereid) return;
    m_voorbereid = true;
    Classificeer();
    // The object counts as prepared all the same, with an empty export name.
    if (m_soort == AfbeeldingGeen && photo) return;
    if (m_soort < AfbeeldingBitmap || m_soort > AfbeeldingGeen) return;
    if (origineel)
        m_exportnaam = m_bestandsnaam;
    else if (m_soort == AfbeeldingBitmap)
        m_exportnaam = MaakExportNaam(StripExtension(m_bestandsnaam)) + QStringLiteral(".bmp");
    else
        m_exportnaam = MaakExportNaam(m_bestandsnaam);
}

// These pass photo as false whatever the class, so a photo object also follows the material rules
// here.
void Memo::MateriaalLaden() { Laad(); }
void Memo::MateriaalExporteren(const QString& map) { Exporteer(map, false); }
void Memo::MateriaalVoorbereiden() { Bereid(false, false); }
void Memo::MateriaalVoorbereidenOrigineel() { Bereid(false, true); }

QString Memo::MaakExportNaam(const QString& tekst)
{
    QString uit;
    uit.reserve(tekst.size());
    // Goes by UTF-16 unit, so the length stays the same. Accented letters are kept, and a
    // character outside the basic plane, such as an emoji, gives two underscores.
    for (const QChar c : tekst) {
        if (c.isLetterOrNumber())
            uit += c.toLower();
        else if (c == u'.' || c == u'-')
            uit += c;
        else
            uit += u'_';
    }
    return uit;
}

MemoPhoto::MemoPhoto(const Stamboom* boom, const QString& volledigPad, const QString& omschrijving)
    : Memo(boom, volledigPad, omschrijving)
{
}

MemoPhoto::~MemoPhoto() = default;

std::int32_t MemoPhoto::Hoogte()
{
    // Asking for the size is enough to load it; a separate call of load is not needed first.
    Laad();
    return m_laadstatus == 2 ? m_hoogte : 100;
}

std::int32_t MemoPhoto::Breedte()
{
    Laad();
    return m_laadstatus == 2 ? m_breedte : 100;
}

void MemoPhoto::exprt(const QString& map) { Exporteer(map, true); }
void MemoPhoto::Voorbereiden() { Bereid(true, false); }
void MemoPhoto::VoorbereidenOrigineel() { Bereid(true, true); }

MemoText::~MemoText() = default;
MemoMovie::~MemoMovie() = default;
MemoSound::~MemoSound() = default;
