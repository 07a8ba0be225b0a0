#include "store/PackWissel.h"

#include "platform/Descriptor.h"
#include "platform/FileStream.h"
#include "platform/FolderDescriptors.h"
#include "platform/StwError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>


namespace {

std::mutex& HouderMutex()
{
    static std::mutex m;
    return m;
}

// The folder held for the run, with its cleaned path.
const PackMapHouder*& Houder()
{
    static const PackMapHouder* h = nullptr;
    return h;
}
QString& HouderPad()
{
    static QString pad;
    return pad;
}

} // namespace

PackMapHouder::PackMapHouder(const QString& pad) : m_map(pad), m_schoon(QDir::cleanPath(QFileInfo(pad).absoluteFilePath()))
{
    std::lock_guard lock(HouderMutex());
    Houder() = this;
    HouderPad() = m_schoon;
}

PackMapHouder::~PackMapHouder()
{
    std::lock_guard lock(HouderMutex());
    if (Houder() == this) {
        Houder() = nullptr;
        HouderPad().clear();
    }
}

PackWissel::PackWissel(const QString& bestand)
{
    const QFileInfo info(bestand);
    m_naam = info.fileName();
    const QString map = QDir::cleanPath(info.absolutePath());
    {
        std::lock_guard lock(HouderMutex());
        if (Houder() && HouderPad() == map) m_map = &Houder()->Map();
    }
    if (!m_map) {
        m_eigen.emplace(map);
        m_map = &*m_eigen;
    }
}

void PackWissel::RuimKopieOp() const
{
    if (m_map->Bestaat(Kopie()) && !m_map->Verwijder(Kopie()))
        throw StwError(QStringLiteral("Kan bestand niet verwijderen: ") + m_map->PadVan(Kopie()));
}

void PackWissel::MaakKopie(StwFileStream& stream) const
{
    m_map->Open(stream, Kopie(), StwOpenMode::CreateNew);
}

bool PackWissel::VerwijderKopie() const
{
    try {
        return m_map->Verwijder(Kopie());
    } catch (const StwError&) {
        return false;
    }
}

bool PackWissel::NaarBak() const
{
    try {
        if (m_map->Bestaat(Bak())) static_cast<void>(m_map->Verwijder(Bak()));
        return m_map->HernoemNieuw(m_naam, Bak());
    } catch (const StwError&) {
        return false;
    }
}

bool PackWissel::KopieOpZijnPlaats() const
{
    try {
        return m_map->Vervang(Kopie(), m_naam);
    } catch (const StwError&) {
        return false;
    }
}

bool PackWissel::BakTerug() const
{
    try {
        return m_map->HernoemNieuw(Bak(), m_naam);
    } catch (const StwError&) {
        return false;
    }
}

bool PackWissel::VerwijderBak() const
{
    // The old file's pages leave memory when its last handle closes, which for
    // a large file takes a while. A handle held across the removal moves that
    // onto a thread of its own: the name goes at once, as ever, and the pack
    // goes on meanwhile.
    StwFd houder = HoldAtNoFollow(m_map->Handle(), QFile::encodeName(Bak()));
    bool weg = false;
    try {
        weg = m_map->Verwijder(Bak());
    } catch (const StwError&) {
        weg = false;
    }
    if (houder.IsOpen()) CloseOnOwnThread(std::move(houder));
    return weg;
}
