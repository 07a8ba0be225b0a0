#pragma once
// The plug-in worker: builds the plug-in list from the packages on disk and the
// signed version files on the web (the scan, modes 0-2), or downloads, checks
// and installs the entries of the list (mode 3). One worker per run; its
// controller ThreadPlugin starts, waits for and stops it. The list belongs to
// the caller, who reads it only after the worker has ended.
//
// A package from the web is installed only when its SHA-256 digest is the one
// that the entry's signed version file gives; its download goes to a temporary
// file with a random name, which is removed afterwards. A local package file
// (the entry's "download" names an existing file) installs only as a plug-in
// (kind 3); the caller asks the user first, as it is unsigned.

#include "platform/StwThread.h"
#include "plugins/Plugin.h"
#include "plugins/objWWW.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// A progress sink of the calling dialog: one bar. Called on the main thread.
class PluginCallback
{
public:
    virtual ~PluginCallback() = default;
    virtual void OnProgress(std::int64_t progress, std::int64_t maximum) = 0;
};

class thrPlugin : public StwThread
{
public:
    enum Modus : std::int32_t
    {
        ZoekAlles = 0,        // the plug-in folder, then the program's packages; version files
        ZoekProgramma = 1,    // the program's packages; version files
        ZoekInvoeg = 2,       // the plug-in folder; version files
        Installeer = 3,       // install every entry of the list
    };

    // Where the worker looks and what it reads with; taken on the main thread.
    struct Omgeving
    {
        QString pluginMap;    // ends with '/'
        QString programmaMap; // ends with '/': the packages of kinds 1 and 2
        // The running executable (kind 0 goes into its folder, under its name).
        QString uitvoerbaar;
        objWWW::Opties web;
        bool testMode = false;
        // Closes the help viewer before a help package replaces its file; run on
        // the main thread. Empty: there is nothing to close.
        std::function<void()> sluitHelp;
        // Tests: answers whether a folder is writable in place of the file
        // system (a test run as a privileged user may write anywhere).
        std::function<bool(const QString& map)> schrijfbaar;

        // The program's folders, settings and web options.
        static Omgeving VanProgramma();
        // Whether the program may write into the folder (the self-update's rule).
        bool Schrijfbaar(const QString& map) const;
    };

    // The window layer's closer of the help viewer, which VanProgramma hands
    // on (an empty one removes it).
    static void ZetHelpSluiter(std::function<void()> sluiter);

    thrPlugin(PluginLijst& lijst, std::int32_t modus, PluginCallback* download, PluginCallback* uitpakken,
              PluginCallback* totaal, Omgeving omgeving);
    ~thrPlugin() override;

    // Ends a running download or version-file read at once (from any thread);
    // Terminate alone waits for the entry in hand.
    void BreekAf();

    // The scan's parts, public for tests of the scan alone (called on any thread).
    void BepaalUpdates();
    void LeesVersielijst(int index);

protected:
    void Execute() override;

private:
    void ZoekPlugins(const QString& map, int diepte);
    bool LeesPakket(const QString& pad, Plugin& record);
    void InstalleerAlles();
    void InstalleerEen(Plugin& entry);
    void Log(const QString& regel);
    void Meld(PluginCallback* sink, std::int64_t positie, std::int64_t maximum);
    void MeldTotaal();

    PluginLijst& m_lijst;
    std::int32_t m_modus;
    PluginCallback* m_download;
    PluginCallback* m_uitpakken;
    PluginCallback* m_totaal;
    Omgeving m_omgeving;
    std::unique_ptr<objWWW> m_www;
    int m_stappen = 0;
    int m_gedaan = 0;
    QElapsedTimer m_start;
};

// The controller: one worker at a time.
class ThreadPlugin
{
public:
    ThreadPlugin() = default;
    ~ThreadPlugin();
    ThreadPlugin(const ThreadPlugin&) = delete;
    ThreadPlugin& operator=(const ThreadPlugin&) = delete;

    // Starts a worker unless one runs; eind (may be empty) runs on the main
    // thread when it has ended. Answers whether one was started.
    bool Start(PluginLijst& lijst, std::int32_t modus, std::function<void()> eind, PluginCallback* download,
               PluginCallback* uitpakken, PluginCallback* totaal,
               thrPlugin::Omgeving omgeving = thrPlugin::Omgeving::VanProgramma());
    // normaal: called from the end notification, forgets the ending worker.
    // Otherwise asks a running worker to end after the entry in hand, cuts a
    // read or download under way short, waits for it and destroys it.
    void Stop(bool normaal);
    // Waits for the worker to end, then destroys it.
    void WaitAndStop();
    bool Gestopt() const { return m_gestopt; }

private:
    QString Verstreken() const;
    void LogTest(const QString& regel) const;

    bool m_gestopt = true;
    thrPlugin* m_worker = nullptr;
    QElapsedTimer m_gestart;
    bool m_testMode = false;
};
