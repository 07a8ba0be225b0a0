#pragma once
// The set-up of the plug-in dialog tests: a plug-in folder and a program folder
// of their own, the loopback server over https as the program's web site with
// the tests' signing key, the messages of the dialogs caught (with answers given
// in order) and today's date set by the test.

#include "plugins/PakketSupport.h"

#include "plugins/thrPlugin.h"
#include "ui/TdlgQuestion.h"
#include "ui/plugins/PluginOmgeving.h"

#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

#include <QStringList>

#include <gtest/gtest.h>

class PluginDialoogFixture : public ::testing::Test
{
protected:
    PluginDialoogFixture()
        : m_server([] {
              LoopbackHttpServer::Options o;
              o.https = true;
              return o;
          }())
    {
        m_omgeving.pluginMap = m_dir.MakeDir(QStringLiteral("plugins")) + QLatin1Char('/');
        m_omgeving.programmaMap = m_dir.MakeDir(QStringLiteral("programma")) + QLatin1Char('/');
        m_omgeving.uitvoerbaar = m_omgeving.programmaMap + QStringLiteral("stirwen");
        m_omgeving.web.site = m_server.Url();
        m_omgeving.web.trustedCaPem = QByteArray::fromStdString(LoopbackHttpServer::CaPem());
        m_omgeving.web.publiekeSleutel = TestSleutel::Instance().publiek;
        m_omgeving.web.verbonden = [] { return true; };
        m_omgeving.web.connectTimeoutMs = 2000;
        m_omgeving.web.tekstTimeoutMs = 3000;
        m_omgeving.web.stilstandTimeoutMs = 1000;
        m_omgeving.web.downloadTimeoutMs = 5000;
        m_oudeOmgeving = PluginOmgeving::Zet([this] { return m_omgeving; });
        m_oudeHaak = ZetQuestionDialogHook([this](const QuestionRequest& vraag) {
            m_meldingen << vraag.text;
            QuestionAnswer antwoord;
            antwoord.modalResult = m_antwoorden.isEmpty() ? 7 : m_antwoorden.takeFirst();
            return antwoord;
        });
    }

    ~PluginDialoogFixture() override
    {
        PluginOmgeving::Zet(std::move(m_oudeOmgeving));
        PluginOmgeving::ZetVandaag({});
        PluginOmgeving::ZetBestandKiezer({});
        ZetQuestionDialogHook(std::move(m_oudeHaak));
    }

    // A text and its signature, as the web site publishes a description.
    void Publiceer(const std::string& pad, const QByteArray& tekst)
    {
        m_server.Serve("GET", pad, 200, tekst.toStdString());
        m_server.Serve("GET", pad + ".sig", 200, TestSleutel::Instance().Onderteken(tekst).toStdString());
    }

    QByteArray Pakket(const QMap<QString, QByteArray>& bestanden)
    {
        const QString pad = m_dir.FilePath(QStringLiteral("bron-pakket.zip"));
        SchrijfPakket(pad, bestanden);
        return m_dir.Read(QStringLiteral("bron-pakket.zip"));
    }

    TempDir m_dir;
    LoopbackHttpServer m_server;
    thrPlugin::Omgeving m_omgeving;
    QStringList m_meldingen;
    QList<int> m_antwoorden; // 6 Ja, 7 Nee
    PluginOmgeving::OmgevingBron m_oudeOmgeving;
    QuestionDialogHook m_oudeHaak;
};
