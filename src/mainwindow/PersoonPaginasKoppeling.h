#pragma once
// The person model and the person pages in the main window: the assembled
// person (PersonComplete) as the window's shown person, and the pages widget
// (ui/persoon/TFrmPersoonPaginas) as its PersoonPaginas. Programma installs
// both makers at start-up.

#include "mainwindow/HoofdvensterDelen.h"
#include "personmodel/PersonComplete.h"
#include "ui/persoon/TFrmPersoonPaginas.h"

#include <QPointer>

struct HoofdvensterDiensten;

class PersoonCompleet : public GetoondePersoon
{
public:
    PersoonCompleet(Stamboom& boom, std::uint32_t nummer);
    std::uint32_t Nummer() const override { return m_persoon.Nummer(); }
    void Laad(bool wisLevensloop) override { m_persoon.Load(wisLevensloop); }
    void VulToestand(Scherm::PersoonToestand& toestand) const override;
    std::vector<Verwant> Ouders() const override;
    std::vector<Verwant> Partners() const override;
    std::vector<Verwant> Kinderen() const override;
    std::vector<Verwant> Gezin() const override;
    PersonComplete& Model() const { return m_persoon; }

private:
    mutable PersonComplete m_persoon;
};

class PersoonPaginasKoppeling : public PersoonPaginas
{
public:
    explicit PersoonPaginasKoppeling(TFrmPersoon& venster);
    void VeldGewijzigd(QWidget* actief) override;
    void VeldenKoppelen(const GetoondePersoon& persoon) override;
    void VulOverzichten(const GetoondePersoon& persoon) override;
    void VulFamilieGrids() override;
    void RefreshInterface(bool wisLevensloop, bool materiaal, bool zijvensters) override;
    void VulToestand(Scherm::PersoonToestand& toestand) const override;
    void ZetGridHint(QPoint cursor) override;
    std::optional<ZweefDoel> DoelOnder(QPoint cursor) const override;
    TFrmPersoonPaginas* Paginas() const { return m_paginas.data(); }

private:
    TFrmPersoon& m_venster;
    QPointer<TFrmPersoonPaginas> m_paginas;
};

// The five navigation short-cuts of the main window on or off.
void Sneltoetsen(TFrmPersoon& venster, bool aan);
// The switches of the menu "Extra": auto-completion (Alt+Shift+A) and the
// general privacy filter (Alt+Shift+P). Without an open tree they only flip
// the setting.
void MitAutoCompleteClick(TFrmPersoon& venster);
void MitPrivacyFilterClick(TFrmPersoon& venster);

// Installs the person maker and the page maker into the services.
void InstalleerPersoonPaginas(HoofdvensterDiensten& diensten);
