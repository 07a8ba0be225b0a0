#include "tree/StamboomContainer.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/CodePage.h"
#include "platform/DescriptorCalls.h"
#include "platform/FileAttributes.h"
#include "platform/FileStatus.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/FolderDescriptors.h"
#include "platform/GehoudenMap.h"
#include "platform/SchijfWacht.h"
#include "platform/StwError.h"
#include "platform/SyncGathering.h"
#include "platform/TijdelijkeNamen.h"
#include "tree/StamboomEigenschappen.h"
#include "tree/StamboomResten.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <thread>
#include <vector>

namespace {

std::mutex& HaakMutex()
{
    static std::mutex m;
    return m;
}

std::function<void(int, bool)>& HaakOpslag()
{
    static std::function<void(int, bool)> h;
    return h;
}

std::function<void(int, bool)> UitpakHaak()
{
    std::lock_guard lock(HaakMutex());
    return HaakOpslag();
}

std::function<void()>& DuurzaamHaakOpslag()
{
    static std::function<void()> h;
    return h;
}

std::function<void()> DuurzaamHaak()
{
    std::lock_guard lock(HaakMutex());
    return DuurzaamHaakOpslag();
}

// Members are copied through a buffer of this size, never loaded whole.
constexpr qint64 kCopyBuffer = qint64(1) << 20;

void TestLog(const QString& text)
{
    if (nsStirwen::TestMode.load()) StwLog::Log(text);
}

QString JoinFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || IsPathSeparator(folder.back())) return folder + name;
    return folder + u'/' + name;
}

void WriteU32(StwFileStream& out, std::uint32_t value)
{
    out.Write(&value, sizeof value);
}

// Copies exactly count bytes from the position of from; false when from ends first.
bool CopyBytes(StwFileStream& from, StwFileStream& to, qint64 count, std::vector<char>& buffer)
{
    while (count > 0) {
        const qint64 n = from.Read(buffer.data(), std::min<qint64>(count, qint64(buffer.size())));
        if (n <= 0) return false;
        to.Write(buffer.data(), n);
        count -= n;
    }
    return true;
}

// Copies exactly count bytes from the position of from to the position of to,
// in the kernel where the system can, else through the buffer; false when from
// ends first. Both positions end behind the bytes copied. (Copies side by side
// in stretches were tried: no faster on the wall clock, twice the CPU time.)
bool KopieerBytes(StwFileStream& from, StwFileStream& to, qint64 count, std::vector<char>& buffer)
{
    const qint64 van = from.Position(), naar = to.Position();
    switch (CopyInKernel(from.NativeHandle(), van, to.NativeHandle(), naar, count)) {
    case KernelCopy::Done:
        from.Seek(van + count);
        to.Seek(naar + count);
        return true;
    case KernelCopy::Short:
        return false;
    case KernelCopy::Failed:
        throw StwError(QStringLiteral("Kan niet schrijven naar bestand: ") + to.FileName());
    case KernelCopy::Unsupported:
        // Not between these files (another file system, no support): the buffer.
        from.Seek(van);
        to.Seek(naar);
        break;
    }
    return CopyBytes(from, to, count, buffer);
}

// The threads that copy the members of an unpack for opening beside the
// opening's own, which makes the members' files first and then copies too.
constexpr int kKopieerHulpen = 3;

class Packer
{
public:
    Packer(const QString& containerPath, const ContainerVoortgang& voortgang)
        : m_container(containerPath), m_tempStem(containerPath + QLatin1String(TijdelijkeNamen::kContainerStaart).chopped(1)), m_voortgang(voortgang)
    {
    }

    // Runs one step; a failure is sent to the developer log under the label and
    // ends the pack with the message.
    template <typename Action> bool Step(const char* label, const QString& message, Action&& action)
    {
        try {
            action();
            return true;
        } catch (const StwError& error) {
            DeveloperLogException(QString::fromLatin1(label), error);
            return Mislukt(message);
        }
    }

    bool Mislukt(const QString& message, bool keepTemp = false)
    {
        StwLog::Log(message);
        if (m_voortgang.ToonFout) m_voortgang.ToonFout(message);
        m_out.Close();
        m_in.Close();
        // When the replace itself failed, the temporary file is the one finished
        // container of this save and stays for the user.
        if (!keepTemp && !m_temp.isEmpty()) DeleteFileLogged(m_temp);
        SetFileAttributesLogged(m_container, FILE_ATTRIBUTE_READONLY);
        return false;
    }

    void Voortgang() const
    {
        if (m_voortgang.Stap) m_voortgang.Stap();
    }

    const QString m_container;
    // The temporary file gets a random name after this stem, made exclusively, so
    // nothing planted beside the container is ever written through.
    const QString m_tempStem;
    QString m_temp;
    const ContainerVoortgang& m_voortgang;
    StwFileStream m_out;
    StwFileStream m_in;
};

QString Fout(const char* text)
{
    return Vertaal(QString::fromUtf8(text));
}

QString OpenFout(const QString& text)
{
    return QStringLiteral("Stamboombestand openen: [FOUT] ") + text;
}

// One member entry of a container, found while the container is checked.
struct Lid
{
    std::uint32_t naamLengte;
    QString opgeslagen; // the name as stored
    qsizetype index;    // in the tree's member list
    qint64 offset;      // of the member's bytes
    std::uint32_t lengte;
};

// What is in a member's place when it is not a file of ours: a symbolic link, or
// something else than a regular file with one name; empty when it is sound or
// missing. Such a place is never read or written through.
QString VreemdeInhoud(const QString& pad)
{
    const StwFileStatus st = FileStatusNoFollow(pad);
    if (!st.Exists()) return {};
    if (st.kind == StwFileKind::Link) return QStringLiteral("is een symbolische koppeling");
    if (!st.IsRegular()) return QStringLiteral("is geen gewoon bestand");
    if (st.links != 1) return QStringLiteral("heeft meer dan een naam");
    return {};
}

bool IsLinkedFolder(const QString& folder)
{
    QString path = folder;
    while (path.size() > 1 && IsPathSeparator(path.back()))
        path.chop(1);
    return FileStatusNoFollow(path).kind == StwFileKind::Link;
}

QString ShownName(QString name)
{
    name.replace(QChar(0), QChar(u'?'));
    return name;
}

// Reads and checks every entry before anything is written. Nothing, with the
// reason in fout, when the container is not sound.
std::optional<std::vector<Lid>> CheckEntries(StwFileStream& in, bool breed,
                                             const QList<StirwenbestandInformatie>& leden,
                                             const QString& baseName, QString& fout)
{
    const auto weiger = [&fout](const QString& reden) {
        fout = reden;
        return std::nullopt;
    };
    const QString leesfout = QStringLiteral("Leesfout");
    const qint64 size = in.Size();
    std::vector<bool> gezien(size_t(leden.size()), false);
    std::vector<Lid> gevonden;
    for (;;) {
        std::uint32_t n = 0;
        const qint64 got = in.Read(&n, sizeof n);
        if (got == 0) break;
        if (got != qint64(sizeof n)) return weiger(leesfout);
        // The length is checked before anything is read or allocated for it.
        if (n == 0 || n > StamboomContainer::MaxNaamLengte)
            return weiger(OpenFout(QStringLiteral("Ongeldige lengte bestandsnaam (%1)").arg(n)));
        QString opgeslagen;
        if (breed) {
            std::vector<char16_t> units(n);
            if (in.Read(units.data(), qint64(n) * 2) != qint64(n) * 2) return weiger(leesfout);
            opgeslagen = QString::fromUtf16(units.data(), qsizetype(n));
        } else {
            QByteArray bytes(qsizetype(n), '\0');
            if (in.Read(bytes.data(), n) != qint64(n)) return weiger(leesfout);
            opgeslagen = CodePageToUnicode(bytes, CodePage::Windows1252);
        }
        if (opgeslagen.contains(QChar(0)) || opgeslagen.contains(u'/') || opgeslagen.contains(u'\\') ||
            opgeslagen.contains(QStringLiteral("..")))
            return weiger(
                OpenFout(QStringLiteral("Ongeldige bestandsnaam [") + ShownName(opgeslagen) + u']'));
        QString naam = opgeslagen;
        const qsizetype at = naam.indexOf(QStringLiteral("file"), 0, Qt::CaseInsensitive);
        if (at >= 0) naam.replace(at, 4, baseName);
        const auto match = std::find_if(leden.begin(), leden.end(), [&](const StirwenbestandInformatie& lid) {
            return FileNamePart(lid.Pad).compare(naam, Qt::CaseInsensitive) == 0;
        });
        if (match == leden.end())
            return weiger(OpenFout(QStringLiteral("Onbekend bestand [") + naam + u']'));
        const qsizetype index = match - leden.begin();
        if (gezien[size_t(index)])
            return weiger(
                OpenFout(QStringLiteral("Bestand [") + naam + QStringLiteral("] komt meer dan eens voor")));
        gezien[size_t(index)] = true;
        std::uint32_t lengte = 0;
        if (in.Read(&lengte, sizeof lengte) != qint64(sizeof lengte)) return weiger(leesfout);
        const qint64 offset = in.Position();
        if (qint64(lengte) > size - offset)
            return weiger(OpenFout(QStringLiteral("Bestand [") + naam +
                                    QStringLiteral("] loopt voorbij het einde van het stamboombestand")));
        gevonden.push_back(Lid{n, opgeslagen, index, offset, lengte});
        in.Seek(offset + lengte);
    }
    return gevonden;
}

} // namespace

namespace StamboomContainer {

QString OpgeslagenNaam(const QString& bestandsNaam, const QString& baseName)
{
    if (baseName.isEmpty()) return bestandsNaam;
    const qsizetype at = bestandsNaam.indexOf(baseName, 0, Qt::CaseInsensitive);
    if (at < 0) return bestandsNaam;
    return bestandsNaam.left(at) + QStringLiteral("file") + bestandsNaam.mid(at + baseName.size());
}

bool Pack(StamboomEigenschappen& record, std::uint32_t aantalPersonen, const QString& werkmap,
          const QString& baseName, const QString& containerPath, const ContainerVoortgang& voortgang)
{
    TestLog(baseName + QStringLiteral(".stwf inpakken"));
    Packer p(containerPath, voortgang);

    // The members are read from the working folder itself, never through a link
    // to another folder.
    if (IsLinkedFolder(werkmap))
        return p.Mislukt(Fout("Stamboombestand bewaren: [FOUT] Werkmap is een symbolische koppeling ") +
                         werkmap);

    if (!p.Step("TDlgSave::Pack (1)",
                Fout("Stamboombestand bewaren: [FOUT] Kan attribuut van _tmp bestand niet aanpassen ") +
                    p.m_tempStem,
                [&] { p.m_temp = CreateUniqueFile(p.m_tempStem + u'.', p.m_out); }))
        return false;

    record.Magic = StamboomMagic;
    record.AantalPersonen = aantalPersonen;
    record.Versie = nsStirwen::ProgramVersionNumber.load();

    TestLog(QStringLiteral("Stamboomrecord schrijven"));
    if (!p.Step(
            "TDlgSave::Pack (2)",
            Fout("Stamboombestand bewaren: [FOUT] Kan stamboomrecord niet naar tijdelijk bestand schrijven"),
            [&] { p.m_out.Write(&record, sizeof record); }))
        return false;
    p.Voortgang();

    QList<StirwenbestandInformatie> leden;
    ListTreeFiles(werkmap, baseName, leden);
    std::vector<char> buffer(static_cast<size_t>(kCopyBuffer));
    for (const StirwenbestandInformatie& lid : leden) {
        const QString naam = FileNamePart(lid.Pad);
        // A link in a member's place would copy an outside file into the container.
        const QString vreemd = VreemdeInhoud(lid.Pad);
        if (!vreemd.isEmpty())
            return p.Mislukt(Fout("Stamboombestand bewaren: [FOUT] Bestand ") + JoinFolder(werkmap, naam) +
                             u' ' + Vertaal(vreemd));
        if (!p.Step("TDlgSave::Pack (3)",
                    Fout("Stamboombestand bewaren: [FOUT] Kan bestand niet openen ") +
                        JoinFolder(werkmap, naam),
                    [&] { p.m_in.Open(lid.Pad, StwOpenMode::Read); }))
            return false;

        const QString opgeslagen = OpgeslagenNaam(naam, baseName);
        TestLog(QStringLiteral("Lengte bestandsnaam") + opgeslagen + QStringLiteral(" schrijven (") +
                QString::number(opgeslagen.size()) + u')');
        if (!p.Step(
                "TDlgSave::Pack (4)",
                Fout("Stamboombestand bewaren: [FOUT] Kan lengte bestandsnaam niet naar tijdelijk bestand "
                     "schrijven ") +
                    opgeslagen,
                [&] { WriteU32(p.m_out, std::uint32_t(opgeslagen.size())); }))
            return false;

        TestLog(QStringLiteral("Bestandsnaam ") + opgeslagen + QStringLiteral(" schrijven"));
        if (!p.Step("TDlgSave::Pack (5)",
                    Fout("Stamboombestand bewaren: [FOUT] Kan bestandsnaam niet naar tijdelijk bestand "
                         "schrijven ") +
                        opgeslagen,
                    [&] { p.m_out.Write(opgeslagen.utf16(), qint64(opgeslagen.size()) * 2); }))
            return false;

        qint64 size = 0;
        if (!p.Step("TDlgSave::Pack (6)",
                    Fout("Stamboombestand bewaren: [FOUT] Kan lengte bestand niet naar tijdelijk bestand "
                         "schrijven ") +
                        opgeslagen,
                    [&] {
                        size = p.m_in.Size();
                        TestLog(QStringLiteral("Lengte bestand ") + opgeslagen +
                                QStringLiteral(" schrijven (") + QString::number(size) + u')');
                        // The length field has 32 bits; a larger member would be stored cut.
                        if (size > qint64(UINT32_MAX))
                            throw StwError(QStringLiteral("Bestand groter dan 4 GB: ") + lid.Pad);
                        WriteU32(p.m_out, std::uint32_t(size));
                    }))
            return false;

        TestLog(QStringLiteral("Bestand ") + opgeslagen + QStringLiteral(" schrijven"));
        if (!p.Step("TDlgSave::Pack (7)",
                    Fout("Stamboombestand bewaren: [FOUT] Kan inhoud bestand niet naar tijdelijk bestand "
                         "schrijven ") +
                        opgeslagen,
                    [&] {
                        if (!CopyBytes(p.m_in, p.m_out, size, buffer))
                            throw StwError(
                                QStringLiteral("Bestand is tijdens het inpakken korter geworden: ") +
                                lid.Pad);
                    }))
            return false;
        p.m_in.Close();
        p.Voortgang();
    }

    // The bytes are on the disk before the temporary file takes the container's place.
    if (!p.Step("TDlgSave::Pack (8)",
                Fout("Stamboombestand bewaren: [FOUT] Kan tijdelijk bestand niet wegschrijven ") + p.m_temp,
                [&] {
                    p.m_out.Sync();
                    p.m_out.Close();
                }))
        return false;

    SetFileAttributesLogged(containerPath, FILE_ATTRIBUTE_NORMAL);
    if (QFileInfo(containerPath).isFile() && IsFileLocked(containerPath))
        return p.Mislukt(Fout("Stamboombestand bewaren: [FOUT] Kan tijdelijk bestand niet verwijderen ") +
                         containerPath);
    if (!ReplaceByRename(p.m_temp, containerPath))
        return p.Mislukt(
            Fout("Stamboombestand bewaren: [FOUT] Kan tijdelijk bestand niet hernoemen ") + p.m_temp, true);

    SetFileAttributesLogged(containerPath, FILE_ATTRIBUTE_READONLY);
    SetAttributesRecursive(werkmap, FILE_ATTRIBUTE_READONLY);
    StwLog::Log(QStringLiteral("Stamboombestand bewaard."));
    return true;
}

std::optional<QByteArray> LeesLid(const QString& containerPath, const QString& baseName,
                                  const QString& lidNaam, qint64 offset, qint64 count)
{
    if (offset < 0 || count < 0) return std::nullopt;
    try {
        StwFileStream in(containerPath, StwOpenMode::Read);
        StamboomEigenschappen record;
        if (in.Read(&record, sizeof record) != qint64(sizeof record)) return std::nullopt;
        QList<StirwenbestandInformatie> leden;
        ListTreeFiles(QString(), baseName, leden);
        QString fout;
        const std::optional<std::vector<Lid>> entries =
            CheckEntries(in, record.Magic >= StamboomMagic, leden, baseName, fout);
        if (!entries) return std::nullopt;
        for (const Lid& entry : *entries) {
            if (FileNamePart(leden[entry.index].Pad).compare(lidNaam, Qt::CaseInsensitive) != 0) continue;
            if (offset + count > qint64(entry.lengte)) return std::nullopt;
            QByteArray bytes(qsizetype(count), '\0');
            in.Seek(entry.offset + offset);
            if (in.Read(bytes.data(), count) != count) return std::nullopt;
            return bytes;
        }
    } catch (const StwError& error) {
        DeveloperLogException(QStringLiteral("StamboomContainer::LeesLid"), error);
    }
    return std::nullopt;
}

std::optional<LidPlaats> ZoekLid(StwFileStream& in, const QString& baseName, const QString& lidNaam)
{
    try {
        in.Seek(0);
        StamboomEigenschappen record;
        if (in.Read(&record, sizeof record) != qint64(sizeof record)) return std::nullopt;
        // An older layout is converted before it is opened: its members are
        // not the ones the opening reads.
        if (record.Magic < StamboomMagic) return std::nullopt;
        QList<StirwenbestandInformatie> leden;
        ListTreeFiles(QString(), baseName, leden);
        QString fout;
        const std::optional<std::vector<Lid>> entries = CheckEntries(in, true, leden, baseName, fout);
        if (!entries) return std::nullopt;
        for (const Lid& entry : *entries)
            if (FileNamePart(leden[entry.index].Pad).compare(lidNaam, Qt::CaseInsensitive) == 0)
                return LidPlaats{entry.offset, qint64(entry.lengte)};
    } catch (const StwError& error) {
        DeveloperLogException(QStringLiteral("StamboomContainer::ZoekLid"), error);
    }
    return std::nullopt;
}

void ZetUitpakHaak(std::function<void(int lid, bool binnen)> haak)
{
    std::lock_guard lock(HaakMutex());
    HaakOpslag() = std::move(haak);
}

namespace {

// What an unpack for opening leaves to its worker: the members, open for reading, the
// folder (now in the target's place) and its parent.
struct Afronding
{
    // Opened again for reading without a lock: the writing streams held the
    // members locked, which the stores opening them would meet.
    std::vector<StwFd> leden;
    GehoudenMap map;
    GehoudenMap ouder;
    std::vector<SchijfWacht::Sleutel> sleutels;
};

// The worker: every member's way to the disk started at once, then each synced;
// the folder and its parent (the rename) synced; only then the marker goes, and
// that removal is synced before any change mark may pass.
void RondAf(Afronding a)
{
    if (const std::function<void()> haak = DuurzaamHaak()) haak();
    bool gelukt = true;
    for (const StwFd& fd : a.leden)
        StartWriteBack(fd.Get(), 0, 0);
    for (StwFd& fd : a.leden) {
        gelukt = SyncFile(fd.Get()) && gelukt;
        fd.Reset();
    }
    gelukt = gelukt && SyncFile(a.map.Handle()) && SyncFile(a.ouder.Handle());
    // A marker already gone went with its folder (a close that removed it):
    // nothing is left to keep.
    if (gelukt)
        gelukt = RemoveFileAt(a.map.Handle(), StamboomContainer::kUitpakMarkering) && SyncFile(a.map.Handle());
    SchijfWacht::Aangekomen(a.sleutels, gelukt);
}

// One run of an unpack: the container checked, the fresh folder beside the
// target, the members written into it, and what the folder needs before and
// after it takes the target's place.
struct Uitpak
{
    Uitpak(const ContainerVoortgang& v, bool opening) : voortgang(v), naOpenen(opening) {}
    Uitpak(const Uitpak&) = delete;
    Uitpak& operator=(const Uitpak&) = delete;
    // However the unpack is left, the marker's sync (which writes here) has ended.
    ~Uitpak()
    {
        if (markeringSync.joinable()) markeringSync.join();
    }

    const ContainerVoortgang& voortgang;
    // For the opening of a tree: the members' syncs are left to a worker.
    const bool naOpenen;
    StwFileStream in;
    StamboomEigenschappen gelezen;
    QList<StirwenbestandInformatie> leden;
    std::vector<Lid> entries;
    // The target folder, without a separator at the end, and its name.
    QString doel;
    QString doelNaam;
    GehoudenMap ouder;
    GehoudenMap tijdelijk;
    QString tijdelijkeNaam;
    // Inside a folder removed whole after a crash: no marker, no syncs, no worker.
    bool zonderSyncs = false;
    // The marker of an unpack for opening and its sync with the folder, which
    // runs beside the copies; the rename waits for it.
    StwFd markering;
    std::thread markeringSync;
    bool markeringGesynct = false;
    std::function<void(int, bool)> haak;
    // The copiers of an unpack for opening call the hook one at a time.
    mutable std::mutex haakSlot;
    std::vector<char> buffer;
    // The members written, each on its way to the disk while the next is
    // copied; all are synced and made read-only before the folder is renamed.
    std::vector<std::pair<std::unique_ptr<StwFileStream>, QString>> geschreven;
    // For opening: the members known by device and inode for the wait of the
    // first change mark, and opened again for the worker.
    std::vector<SchijfWacht::Sleutel> sleutels;
    std::vector<StwFd> leesFds;

    void Stap() const
    {
        if (voortgang.Stap) voortgang.Stap();
    }
    void Haak(std::size_t positie, bool binnen) const
    {
        if (!haak) return;
        std::lock_guard lock(haakSlot);
        haak(int(positie), binnen);
    }
    QString LidNaam(const Lid& entry) const { return FileNamePart(leden[entry.index].Pad); }
};

// Opens the container and checks its record and every entry before anything
// is written. False when it cannot be opened, or, with the reason in the tree
// log and shown through ToonFout, when it is not sound.
bool OpenEnControleer(Uitpak& u, const QString& containerPath, const QString& baseName, const QString& doelMap)
{
    try {
        u.in.Open(containerPath, StwOpenMode::Read);
    } catch (const StwError& error) {
        DeveloperLogException(QStringLiteral("TDlgSave::UnPack (1)"), error);
        return false;
    }

    // A container that is not sound is refused whole, before anything is
    // written: the reason goes to the tree log and to the caller's ToonFout.
    const auto weiger = [&](const QString& reden) {
        StwLog::Log(reden);
        if (u.voortgang.ToonFout) u.voortgang.ToonFout(reden);
        return false;
    };

    TestLog(QStringLiteral("Stamboomrecord lezen"));
    ListTreeFiles(doelMap, baseName, u.leden);
    QString fout;
    std::optional<std::vector<Lid>> gecontroleerd;
    try {
        if (u.in.Read(&u.gelezen, sizeof u.gelezen) != qint64(sizeof u.gelezen))
            return weiger(QStringLiteral("Leesfout"));
        // Trees of the older layout also hold their group lists and bookmarks,
        // which only the conversion reads.
        if (u.gelezen.Magic < StamboomMagic)
            for (const char* oud : {"_gl.qdt", "_tb.qdt"})
                u.leden.append(StirwenbestandInformatie{JoinFolder(doelMap, baseName + QLatin1String(oud))});
        gecontroleerd = CheckEntries(u.in, u.gelezen.Magic >= StamboomMagic, u.leden, baseName, fout);
    } catch (const StwError& error) {
        // The disk failed under the read: as damaged a container as a short one.
        DeveloperLogException(QStringLiteral("TDlgSave::UnPack (1)"), error);
        return weiger(QStringLiteral("Leesfout"));
    }
    if (!gecontroleerd) return weiger(fout);
    u.entries = std::move(*gecontroleerd);
    return true;
}

// Nothing is written while any member's place holds a link or other
// non-file: such a place would lead the bytes out of the folder.
bool LedenPlaatsenZijnVrij(const Uitpak& u)
{
    for (const Lid& entry : u.entries) {
        const QString doel = u.leden[entry.index].Pad;
        const QString vreemd = VreemdeInhoud(doel);
        if (!vreemd.isEmpty()) {
            StwLog::Log(OpenFout(QStringLiteral("Bestand [") + doel + QStringLiteral("] ") + vreemd));
            return false;
        }
    }
    return true;
}

// The members go into a fresh folder beside the target, held by one
// descriptor; only when every member is whole and on the disk does that
// folder take the target's place. A run killed before leaves no target.
bool MaakUitpakMap(Uitpak& u, const QString& doelMap, const QString& baseName)
{
    u.doel = doelMap;
    while (u.doel.size() > 1 && IsPathSeparator(u.doel.back()))
        u.doel.chop(1);
    u.doelNaam = FileNamePart(u.doel);
    const QString ouderPad = u.doel.left(u.doel.size() - u.doelNaam.size());
    try {
        u.ouder = GehoudenMap(ouderPad.isEmpty() ? QStringLiteral(".") : ouderPad, true);
        u.tijdelijk = u.ouder.MaakTijdelijk(StamboomResten::UitpakPrefix(baseName));
    } catch (const StwError& error) {
        DeveloperLogException(QStringLiteral("TDlgSave::UnPack (2)"), error);
        StwLog::Log(OpenFout(QStringLiteral("Kan map [") + u.doel + QStringLiteral("] niet aanmaken")));
        return false;
    }
    u.tijdelijkeNaam = FileNamePart(u.tijdelijk.Pad());
    // A tree opened inside a folder that a crash leaves to be removed whole (a
    // new tree that an import builds) needs none of its members on the disk
    // before its folder is gone or packed: no marker, no syncs, no worker.
    u.zonderSyncs =
        u.naOpenen && SyncGathering::RemovedAfterCrash(QFile::encodeName(QFileInfo(u.doel).absoluteFilePath()));
    return true;
}

// Makes the file of the member at positie in the fresh folder; nothing, logged,
// when it cannot be made.
std::unique_ptr<StwFileStream> MaakLid(const Uitpak& u, std::size_t positie)
{
    const Lid& entry = u.entries[positie];
    const QString naam = u.LidNaam(entry);
    TestLog(QStringLiteral("Lengte bestandsnaam uitgepakt (") + QString::number(entry.naamLengte) + u')');
    TestLog(QStringLiteral("Bestandsnaam uitgepakt (") + entry.opgeslagen + u')');
    TestLog(QStringLiteral("Bestandsnaam bepaald (") + naam + u')');
    TestLog(QStringLiteral("Lengte bestand uitgepakt (") + QString::number(entry.lengte) + u')');
    u.Haak(positie, false);
    auto uit = std::make_unique<StwFileStream>();
    try {
        u.tijdelijk.Open(*uit, naam, StwOpenMode::CreateNew);
    } catch (const StwError& error) {
        DeveloperLogException(QStringLiteral("TDlgSave::UnPack (2)"), error);
        StwLog::Log(OpenFout(QStringLiteral("Kan bestand [") + naam + QStringLiteral("] niet aanmaken")));
        return nullptr;
    }
    TestLog(QStringLiteral("Bestand ") + JoinFolder(u.doel, naam) + QStringLiteral(" gemaakt"));
    return uit;
}

// The members of an unpack for opening on their way between the threads that
// copy them: the opening's thread makes each member's file, the largest first,
// and hands it on at once; every copier (the opening's thread too, once every
// file is made) takes the largest handed on and not yet taken. So the largest
// begin first, the disk and the cores work from the first file on, and no
// thread is left with a large member when the others are done. A member that
// fails does not stop the others: each is tried, and each that failed is
// named.
class KopieerRij
{
public:
    struct Taak
    {
        std::size_t positie;
        StwFileStream* uit;
        qint64 van;
        qint64 lengte;
        QString naam;
    };
    // Why a member is not ready for the rename.
    enum class Fout
    {
        Kopie,     // its bytes
        Kenmerken, // its marks or read-only state
        Heropenen, // its opening for the worker
    };

    void Geef(Taak taak)
    {
        {
            std::lock_guard lock(m_slot);
            m_taken.push_back(std::move(taak));
        }
        m_wissel.notify_all();
    }
    // No member comes after those handed on.
    void Sluit()
    {
        {
            std::lock_guard lock(m_slot);
            m_gesloten = true;
        }
        m_wissel.notify_all();
    }
    // Nothing more is taken: the copy failed, or is left.
    void Stop()
    {
        {
            std::lock_guard lock(m_slot);
            m_gesloten = true;
            m_taken.resize(m_volgende);
        }
        m_wissel.notify_all();
    }
    // The next member to copy; with wachten, waits while more may come.
    // Nothing when none is left to take (now, without wachten).
    std::optional<Taak> Neem(bool wachten)
    {
        std::unique_lock lock(m_slot);
        if (wachten) m_wissel.wait(lock, [this] { return m_volgende < m_taken.size() || m_gesloten; });
        if (m_volgende >= m_taken.size()) return std::nullopt;
        return m_taken[m_volgende++];
    }
    void Gekopieerd(const Taak& taak, std::optional<Fout> fout)
    {
        {
            std::lock_guard lock(m_slot);
            ++m_gekopieerd;
            if (fout) m_mislukt.emplace_back(taak.naam, *fout);
        }
        m_wissel.notify_all();
    }
    // How many are copied, once more than gezien are or every member is.
    std::size_t WachtOpKopie(std::size_t gezien)
    {
        std::unique_lock lock(m_slot);
        m_wissel.wait(lock, [&] { return m_gekopieerd > gezien || Klaar(); });
        return m_gekopieerd;
    }
    // Whether every member handed on (and not left by a stop) is copied.
    bool IedereKlaar()
    {
        std::lock_guard lock(m_slot);
        return Klaar();
    }
    // The members that are not ready, once every copier has ended.
    const std::vector<std::pair<QString, Fout>>& Mislukt() const { return m_mislukt; }

private:
    bool Klaar() const { return m_gesloten && m_gekopieerd == m_taken.size(); }

    std::mutex m_slot;
    std::condition_variable m_wissel;
    std::vector<Taak> m_taken;
    std::size_t m_volgende = 0;
    std::size_t m_gekopieerd = 0;
    bool m_gesloten = false;
    std::vector<std::pair<QString, Fout>> m_mislukt;
};

// Makes the member exactly read-only: an unpacked member holds no unsaved
// work. Set through the open file, which the folder's name no longer decides.
bool MaakAlleenLezen(StwFileStream& out)
{
    return StwAttrib::WriteStored(out.NativeHandle(), QFile::encodeName(out.FileName()), 0u) &&
           ClearOwnerWrite(out.NativeHandle());
}

// Readies one member of an unpack for opening for the rename: copies it with
// positioned calls on the container's descriptor, in the kernel where the
// system can (the hook is called halfway), makes it exactly read-only and,
// where the worker syncs, opens it again for the worker and keeps it by device
// and inode for the wait of the first change mark (at its position in leesFds
// and sleutels). None of it waits for another member.
void KopieerTaak(Uitpak& u, KopieerRij& rij, const KopieerRij::Taak& taak)
{
    const int van = u.in.NativeHandle();
    const int naar = taak.uit->NativeHandle();
    const qint64 helft = taak.lengte / 2;
    bool gelukt = CopyAtOffsets(van, taak.van, naar, 0, helft);
    if (gelukt) u.Haak(taak.positie, true);
    gelukt = gelukt && CopyAtOffsets(van, taak.van + helft, naar, helft, taak.lengte - helft);
    std::optional<KopieerRij::Fout> fout;
    if (!gelukt) {
        fout = KopieerRij::Fout::Kopie;
    } else if (!MaakAlleenLezen(*taak.uit)) {
        fout = KopieerRij::Fout::Kenmerken;
    } else if (!u.zonderSyncs) {
        StwFileStatus st;
        u.leesFds[taak.positie] = OpenRegularAtNoFollow(u.tijdelijk.Handle(), QFile::encodeName(taak.naam), &st);
        if (u.leesFds[taak.positie].IsOpen())
            u.sleutels[taak.positie] = SchijfWacht::Sleutel{dev_t(st.device), ino_t(st.inode)};
        else
            fout = KopieerRij::Fout::Heropenen;
    }
    rij.Gekopieerd(taak, fout);
}

// Copies every member into the fresh folder, for opening (see KopieerRij), and
// readies each for the rename as it is copied (KopieerTaak). Every file is made
// on this thread, the largest first; then this thread copies what is left to
// take and waits for the rest, one step of the progress per member copied.
// However it is left, every copier has ended. False, logged, when a file could
// not be made or any member is not ready.
bool KopieerLedenVoorOpenen(Uitpak& u)
{
    std::vector<std::size_t> volgorde(u.entries.size());
    for (std::size_t i = 0; i < volgorde.size(); ++i)
        volgorde[i] = i;
    std::stable_sort(volgorde.begin(), volgorde.end(), [&u](std::size_t a, std::size_t b) {
        return u.entries[a].lengte > u.entries[b].lengte;
    });
    if (!u.zonderSyncs) {
        u.leesFds.resize(u.entries.size());
        u.sleutels.resize(u.entries.size());
    }
    KopieerRij rij;
    struct Hulpen
    {
        KopieerRij& rij;
        std::vector<std::thread> draden;
        void Eindig()
        {
            rij.Stop();
            for (std::thread& draad : draden)
                if (draad.joinable()) draad.join();
        }
        ~Hulpen() { Eindig(); }
    } hulpen{rij, {}};
    for (int h = 0; h < kKopieerHulpen && h + 1 < int(volgorde.size()); ++h) {
        try {
            hulpen.draden.emplace_back([&u, &rij] {
                while (const std::optional<KopieerRij::Taak> taak = rij.Neem(true))
                    KopieerTaak(u, rij, *taak);
            });
        } catch (const std::system_error&) {
            // What no helper copies, this thread does.
            break;
        }
    }
    bool result = true;
    for (const std::size_t positie : volgorde) {
        std::unique_ptr<StwFileStream> uit = MaakLid(u, positie);
        if (!uit) {
            result = false;
            break;
        }
        const Lid& entry = u.entries[positie];
        const QString naam = u.LidNaam(entry);
        rij.Geef(KopieerRij::Taak{positie, uit.get(), entry.offset, qint64(entry.lengte), naam});
        u.geschreven.emplace_back(std::move(uit), naam);
    }
    if (!result) rij.Stop();
    rij.Sluit();
    // A step of the progress per member copied, by any thread.
    std::size_t gemeld = 0;
    const auto meld = [&u, &gemeld](std::size_t gekopieerd) {
        for (; gemeld < gekopieerd; ++gemeld)
            u.Stap();
    };
    for (;;) {
        if (const std::optional<KopieerRij::Taak> taak = rij.Neem(false)) {
            KopieerTaak(u, rij, *taak);
            meld(rij.WachtOpKopie(0));
            continue;
        }
        if (rij.IedereKlaar()) break;
        meld(rij.WachtOpKopie(gemeld));
    }
    hulpen.Eindig();
    meld(rij.WachtOpKopie(0));
    // The worker takes the members the largest first, as they were made.
    if (!u.zonderSyncs) {
        std::vector<StwFd> leesFds;
        std::vector<SchijfWacht::Sleutel> sleutels;
        for (const std::size_t positie : volgorde) {
            leesFds.push_back(std::move(u.leesFds[positie]));
            sleutels.push_back(u.sleutels[positie]);
        }
        u.leesFds = std::move(leesFds);
        u.sleutels = std::move(sleutels);
    }
    bool mapGemeld = false;
    for (const auto& [naam, fout] : rij.Mislukt()) {
        result = false;
        if (fout == KopieerRij::Fout::Heropenen) {
            if (!std::exchange(mapGemeld, true))
                StwLog::Log(OpenFout(QStringLiteral("Kan map [") + u.doel + QStringLiteral("] niet vullen")));
            continue;
        }
        if (fout == KopieerRij::Fout::Kenmerken)
            DeveloperLogException(QStringLiteral("TDlgSave::UnPack (3)"),
                                  StwError(QStringLiteral("Kan kenmerken niet zetten: ") + u.tijdelijk.PadVan(naam)));
        StwLog::Log(OpenFout(QStringLiteral("Kan bestand [") + naam + QStringLiteral("] niet wegschrijven")));
    }
    return result;
}

// Makes and copies every member on this thread, in their order in the
// container. False, logged, at the first that fails.
bool KopieerLeden(Uitpak& u)
{
    u.buffer.resize(static_cast<size_t>(kCopyBuffer));
    for (std::size_t positie = 0; positie < u.entries.size(); ++positie) {
        const Lid& entry = u.entries[positie];
        std::unique_ptr<StwFileStream> uit = MaakLid(u, positie);
        if (!uit) return false;
        StwFileStream& out = *uit;
        const QString naam = u.LidNaam(entry);
        try {
            u.in.Seek(entry.offset);
            const qint64 helft = qint64(entry.lengte) / 2;
            if (!KopieerBytes(u.in, out, helft, u.buffer)) throw StwError(QStringLiteral("Leesfout"));
            u.Haak(positie, true);
            if (!KopieerBytes(u.in, out, qint64(entry.lengte) - helft, u.buffer))
                throw StwError(QStringLiteral("Leesfout"));
            StartWriteBack(out.NativeHandle(), 0, 0);
        } catch (const StwError& error) {
            DeveloperLogException(QStringLiteral("TDlgSave::UnPack (3)"), error);
            StwLog::Log(OpenFout(QStringLiteral("Kan bestand [") + naam + QStringLiteral("] niet wegschrijven")));
            return false;
        }
        TestLog(QStringLiteral("Bestand ") + naam + QStringLiteral(" uitgepakt"));
        u.geschreven.emplace_back(std::move(uit), naam);
        u.Stap();
    }
    return true;
}

// Runs stap on every member written, in order; the first that fails is logged
// and ends the run with false.
template <typename Stap> bool OpElkLid(Uitpak& u, Stap&& stap)
{
    for (auto& [out, naam] : u.geschreven) {
        try {
            stap(*out, naam);
        } catch (const StwError& error) {
            DeveloperLogException(QStringLiteral("TDlgSave::UnPack (3)"), error);
            StwLog::Log(OpenFout(QStringLiteral("Kan bestand [") + naam + QStringLiteral("] niet wegschrijven")));
            return false;
        }
    }
    return true;
}

// Makes every member exactly read-only and, but for opening (the syncs are
// the worker's then), syncs and closes it. Marks first, then the syncs: the
// first sync then takes every member's marks to the disk at once, and the
// others wait only for their bytes.
bool MaakLedenAlleenLezen(Uitpak& u)
{
    const bool gemarkeerd = OpElkLid(u, [&u](StwFileStream& out, const QString& naam) {
        if (!MaakAlleenLezen(out))
            throw StwError(QStringLiteral("Kan kenmerken niet zetten: ") + u.tijdelijk.PadVan(naam));
    });
    if (!gemarkeerd) return false;
    return OpElkLid(u, [](StwFileStream& out, const QString&) {
        out.Sync();
        out.Close();
    });
}

// For opening: the marker, made in the fresh folder before its first member,
// and synced with the folder beside the copies, on a thread of its own where
// one can be had. Only the rename waits for that sync (WachtOpMarkering): the
// marker is on the disk before the folder can take the target's place. The
// members' entries need not be: a folder that holds the marker goes whole at
// the next opening, and the worker syncs them before the marker goes.
bool StartMarkering(Uitpak& u)
{
    u.markering = CreateNewAtNoFollow(u.tijdelijk.Handle(), kUitpakMarkering, 0444);
    if (!u.markering.IsOpen()) {
        StwLog::Log(OpenFout(QStringLiteral("Kan map [") + u.doel + QStringLiteral("] niet vullen")));
        return false;
    }
    const auto sync = [&u, marker = u.markering.Get(), map = u.tijdelijk.Handle()] {
        u.markeringGesynct = SyncFile(marker) && SyncFile(map);
    };
    try {
        u.markeringSync = std::thread(sync);
    } catch (const std::system_error&) {
        sync();
    }
    return true;
}

// Waits for the marker's sync; false, logged, when it failed.
bool WachtOpMarkering(Uitpak& u)
{
    // A marker that could not be made was logged.
    if (!u.markering.IsOpen()) return false;
    if (u.markeringSync.joinable()) u.markeringSync.join();
    u.markering.Reset();
    if (!u.markeringGesynct) {
        StwLog::Log(OpenFout(QStringLiteral("Kan map [") + u.doel + QStringLiteral("] niet vullen")));
        return false;
    }
    return true;
}

// Puts the fresh folder in the target's place in one rename, after its
// entries are on the disk (but inside a folder removed after a crash).
bool ZetMapOpZijnPlaats(Uitpak& u)
{
    // The target's own marks (hidden) go with the folder that replaces it.
    const uint32_t kenmerken = ReadFileAttributes(u.doel);
    // For opening the marker's sync took the folder's entries that count.
    if ((!u.naOpenen && !u.tijdelijk.Sync()) || !u.tijdelijk.OpZijnPlaats() ||
        !u.ouder.Hernoem(u.tijdelijkeNaam, u.doelNaam)) {
        StwLog::Log(OpenFout(QStringLiteral("Kan map [") + u.doel + QStringLiteral("] niet vullen")));
        return false;
    }
    if (!u.naOpenen) (void)u.ouder.Sync();
    if (kenmerken != INVALID_FILE_ATTRIBUTES) (void)WriteFileAttributes(u.doel, kenmerken);
    return true;
}

// Hands the members' way to the disk to the worker, registered before this run
// can mark anything; the worker ends the wait. The worker owns the work alone:
// a thread that cannot be started leaves it to this run, which then waits for
// the disk itself.
void StartAfronding(Uitpak& u)
{
    SchijfWacht::Onderweg(u.sleutels);
    auto* afronding =
        new Afronding{std::move(u.leesFds), std::move(u.tijdelijk), std::move(u.ouder), std::move(u.sleutels)};
    try {
        std::thread([afronding] {
            const std::unique_ptr<Afronding> werk(afronding);
            RondAf(std::move(*werk));
        }).detach();
    } catch (const std::system_error&) {
        const std::unique_ptr<Afronding> werk(afronding);
        RondAf(std::move(*werk));
    }
}

bool Uitpakken(StamboomEigenschappen& record, const QString& containerPath, const QString& baseName,
               const QString& doelMap, const ContainerVoortgang& voortgang, bool naOpenen)
{
    TestLog(containerPath + QStringLiteral(" uitpakken"));
    if (IsLinkedFolder(doelMap)) {
        StwLog::Log(OpenFout(QStringLiteral("Map [") + doelMap +
                             QStringLiteral("] is een symbolische koppeling")));
        return false;
    }
    Uitpak u(voortgang, naOpenen);
    if (!OpenEnControleer(u, containerPath, baseName, doelMap) || !LedenPlaatsenZijnVrij(u) ||
        !MaakUitpakMap(u, doelMap, baseName))
        return false;

    record = u.gelezen;
    record.Gewijzigd = 0;
    u.Stap();

    u.haak = UitpakHaak();
    bool result = true;
    if (naOpenen) {
        // The marker and its sync first, beside the copies; each member is
        // made read-only and opened again for the worker by the thread that
        // copied it. The rename waits for every member and the marker's sync.
        result = u.zonderSyncs || StartMarkering(u);
        result = result && KopieerLedenVoorOpenen(u);
        result = (u.zonderSyncs || WachtOpMarkering(u)) && result;
        u.in.Close();
    } else {
        result = KopieerLeden(u);
        u.in.Close();
        result = result && MaakLedenAlleenLezen(u);
    }
    u.geschreven.clear();
    result = result && ZetMapOpZijnPlaats(u);
    if (!result) {
        u.leesFds.clear();
        (void)u.ouder.VerwijderBoom(u.tijdelijkeNaam);
    } else if (naOpenen && !u.zonderSyncs) {
        StartAfronding(u);
    }
    TestLog(result ? QStringLiteral("Stamboom uitgepakt")
                   : QStringLiteral("Stamboom niet correct uitgepakt"));
    return result;
}

} // namespace

bool UnPack(StamboomEigenschappen& record, const QString& containerPath, const QString& baseName,
            const QString& doelMap, const ContainerVoortgang& voortgang)
{
    return Uitpakken(record, containerPath, baseName, doelMap, voortgang, false);
}

bool UnPackVoorOpenen(StamboomEigenschappen& record, const QString& containerPath, const QString& baseName,
                      const QString& doelMap, const ContainerVoortgang& voortgang)
{
    return Uitpakken(record, containerPath, baseName, doelMap, voortgang, true);
}

bool ContainerIsHeel(const QString& containerPath, const QString& baseName, const QString& doelMap)
{
    try {
        StwFileStream in;
        in.Open(containerPath, StwOpenMode::Read);
        StamboomEigenschappen gelezen;
        if (in.Read(&gelezen, sizeof gelezen) != qint64(sizeof gelezen)) return false;
        QList<StirwenbestandInformatie> leden;
        ListTreeFiles(doelMap, baseName, leden);
        if (gelezen.Magic < StamboomMagic)
            for (const char* oud : {"_gl.qdt", "_tb.qdt"})
                leden.append(StirwenbestandInformatie{JoinFolder(doelMap, baseName + QLatin1String(oud))});
        QString fout;
        return CheckEntries(in, gelezen.Magic >= StamboomMagic, leden, baseName, fout).has_value();
    } catch (const StwError& error) {
        DeveloperLogException(QStringLiteral("StamboomContainer::ContainerIsHeel"), error);
        return false;
    }
}

void WachtOpUitpakken()
{
    SchijfWacht::WachtOpAlles();
}

void VergeetMislukteUitpakken()
{
    SchijfWacht::VergeetMislukt();
}

void ZetDuurzaamHaak(std::function<void()> haak)
{
    std::lock_guard lock(HaakMutex());
    DuurzaamHaakOpslag() = std::move(haak);
}

} // namespace StamboomContainer
