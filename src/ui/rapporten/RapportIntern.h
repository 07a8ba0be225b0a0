#pragma once
// The overview page of a list window: an HTML page with the program's head (the
// user's report font, the title) and footer (program version, date and time, the
// user's name), written into a fresh numbered folder under the report output
// folder as "tmpstirwen.html" and shown in a preview window, which removes the
// folder when it closes.
//
// The window builds the body: data values (names, places, stored texts) only
// through AppendText, which escapes them; AppendHtml takes markup the program
// writes itself; JumpLink makes a person clickable. Finish writes and shows the
// page; a page that is never finished writes nothing.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

class QSaveFile;
class QWidget;
class TFrmPreview;

class RapportIntern
{
public:
    // The window kind under which most overview pages register in the window list.
    static constexpr int kVensterSoort = 15;
    // The name of the page file in its folder.
    static constexpr const char* kBestandsnaam = "tmpstirwen.html";

    // Writes the head; the title is escaped. Reads the report font and size of the
    // user settings.
    explicit RapportIntern(const QString& titel, int vensterSoort = kVensterSoort);
    ~RapportIntern();
    RapportIntern(const RapportIntern&) = delete;
    RapportIntern& operator=(const RapportIntern&) = delete;

    // A data value: & < > " ' become entities.
    void AppendText(QStringView tekst);
    // Markup the program writes itself, as it stands.
    void AppendHtml(QStringView html);
    // A link that shows the person in the main window; the label is escaped.
    void JumpLink(std::uint32_t persoon, QStringView label);
    // The same with the person's number as the label.
    void JumpLink(std::uint32_t persoon);

    // From here on the page goes to its file while it is written (a page of any
    // size in little memory): the fresh folder and the file are made now, the
    // text so far and every later append reach the file in blocks, and Schrijf
    // completes it. A page that is never finished leaves no file and no folder.
    // Throws StwError as Schrijf does.
    void Stroom();

    // The page so far; once it streams, the part not yet in the file.
    const QString& Pagina() const { return m_pagina; }
    int VensterSoort() const { return m_vensterSoort; }

    // Adds the footer (once), writes the page into a fresh folder under the
    // report output folder and answers the file's path. Throws StwError (with the
    // reason in the user's language) when the folder or the file cannot be made.
    QString Schrijf();

    // Schrijf, then shows the page in a new preview window owned by owner (the
    // main window when none is given). A failed write shows its message and
    // opens nothing; answers the preview or nullptr.
    TFrmPreview* Finish(QWidget* owner = nullptr);

private:
    void Voet();
    void Spoel(bool altijd);

    QString m_pagina;
    int m_vensterSoort;
    bool m_voetGeschreven = false;
    // While the page streams: its folder and the file being written.
    QString m_map;
    std::unique_ptr<QSaveFile> m_stroom;
    QString m_gestroomd; // the file of a streamed page, once complete
};
