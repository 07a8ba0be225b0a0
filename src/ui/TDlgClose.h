#pragma once
// The small window shown while a tree closes: one bar that the close steps of
// the tree advance. It is shown without being modal and cannot be closed by the
// user; the tree takes it away when its steps are done.

#include "tree/BoomVoortgang.h"
#include "ui/StirwenForm.h"

#include <memory>

class QLabel;
class QProgressBar;

class TDlgClose : public StirwenForm, public BoomVoortgang
{
    Q_OBJECT

public:
    // naam: the name of the tree that closes.
    explicit TDlgClose(const QString& naam);

    QLabel* Label1 = nullptr;
    QProgressBar* pbTotaal = nullptr;

    // BoomVoortgang
    void ZetMaximum(int maximum) override;
    void Stap() override;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_naam;
};

// The maker that Stamboom::BoomSluiten asks for its window: the window, shown,
// with the window messages processed once.
std::unique_ptr<BoomVoortgang> MaakSluitVenster(const QString& naam);
