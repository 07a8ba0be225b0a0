/*
 * Describes the preferences dialog as data: its pages, the order of the tree, the boxes, every
 * control row and the sets of check boxes that belong together. Small builder functions turn one
 * line of a table into a Control. Table collects those rows in order and BuildControls strings
 * them together page by page. The accessor functions at the end hand out constant tables that are
 * built on first use and then kept for the whole run. Page numbers, control names and box headings
 * tie the tables together as plain values, so the compiler does not notice when one of them is
 * changed in one table only.
 */
#include "ui/TVoorkeurenControls.h"

#include "settings/nsStirwenFolder.h"
#include "ui/SymboolPlaatjes.h"

namespace Voorkeuren {

namespace {

// The unary plus turns the lambda, which captures nothing, into an ordinary function pointer that
// a Control can hold. Because it returns a reference into whichever TUserSettings it is given, one
// accessor serves both reading and writing, and the table is tied to no particular settings
// object. A field that is not a bool does not compile here, since the reference could not bind to
// it.
#define FLAG(section, key) +[](TUserSettings& u) -> bool& { return u.section.key; }
// Same scheme for int32_t fields. Combo boxes, dates and colours use it too, because Cmb, Dat and
// Col take the same kind of accessor as Num.
#define NUMBER(section, key) +[](TUserSettings& u) -> int32_t& { return u.section.key; }
// The key is pasted in as written, so it may carry an index: ReliabilityText[2] becomes
// u.PreferencesReport.ReliabilityText[2], which lets four edit fields share one array.
#define TEXT(section, key) +[](TUserSettings& u) -> QString& { return u.section.key; }
// Wraps the call in a function, so building the table makes no picture; it is made only when the
// stored function is called. The level must be a constant such as 0 to 3, as the lambda captures
// no variables.
#define CERTAINTY(level) +[] { return SymboolPlaatjes::Zekerheidsplaatje(level); }
// The same delay for symbols. The argument is the bare enumerator name, so SYMBOL(Notitie) stands
// for Symbool::Notitie.
#define SYMBOL(symbol) +[] { return SymboolPlaatjes::Symboolplaatje(SymboolPlaatjes::Symbool::symbol); }

// Base of the check box rows, and through Rad of the radio buttons. The name and text pointers are
// stored as they are, without copying the characters, so pass string literals or other text that
// lives as long as the table.
Control Chk(int page, const char* name, const char* text, bool& (*flag)(TUserSettings&),
            HintCursor cursor = HintCursor::None)
{
    Control c;
    c.page = page;
    c.name = name;
    c.text = text;
    c.kind = ControlKind::Check;
    c.flag = flag;
    c.cursor = cursor;
    return c;
}

// Each radio button has a bool of its own in the settings; there is no single number holding the
// choice. The group number is therefore the one thing in a row that says which buttons exclude
// each other, and it must differ between sets. No hint cursor can be given, so a radio button
// keeps Chk's default, None.
Control Rad(int page, const char* name, const char* text, bool& (*flag)(TUserSettings&), int group)
{
    Control c = Chk(page, name, text, flag);
    // Has to follow the call to Chk, which sets the kind to Check.
    c.kind = ControlKind::Radio;
    c.radioGroup = group;
    return c;
}

// Base of the rows holding text, including folders and templates through Dir and Tpl. Those two
// pass neither a length nor the ansi flag, so they get 0 and false. The label may be empty when
// something next to the field already names it.
Control Edt(int page, const char* name, const char* label, QString& (*value)(TUserSettings&),
            int maxLength = 0, bool ansi = false)
{
    Control c;
    c.page = page;
    c.name = name;
    c.text = label;
    c.kind = ControlKind::Text;
    c.value = value;
    c.maxLength = maxLength;
    c.ansi = ansi;
    return c;
}

// Base of the rows that store an int32_t. Cmb, Dat and Col start from it with the default
// arguments, so their rows carry rule Strict and length 0 although their kind is no longer Number.
Control Num(int page, const char* name, const char* label, int32_t& (*number)(TUserSettings&),
            NumberRule rule = NumberRule::Strict, int maxLength = 0)
{
    Control c;
    c.page = page;
    c.name = name;
    c.text = label;
    c.kind = ControlKind::Number;
    c.number = number;
    c.rule = rule;
    c.maxLength = maxLength;
    return c;
}

// Takes the items by value and moves them on, so a braced list in the table is not copied a second
// time. Only the pointers to the captions are kept, which is why the captions must be literals.
Control Cmb(int page, const char* name, const char* label, int32_t& (*number)(TUserSettings&),
            std::vector<const char*> items)
{
    Control c = Num(page, name, label, number);
    // Replaces the kind Number that Num has just set; the number accessor stays in use.
    c.kind = ControlKind::Combo;
    c.items = std::move(items);
    return c;
}

// A date is kept in an int32_t setting, hence the number accessor; only the kind tells it apart
// from a numeric field.
Control Dat(int page, const char* name, const char* label, int32_t& (*number)(TUserSettings&))
{
    Control c = Num(page, name, label, number);
    c.kind = ControlKind::Date;
    return c;
}

// The button and its label can have separate names; labelName is nullptr where the label needs
// none, as on page 3. The index is the colour's place in the working set, so no two rows may share
// one: page 5 uses 0 to 7 and page 3 uses 8 to 10. A new colour needs an unused index.
Control Col(int page, const char* button, const char* labelName, const char* label,
            int32_t& (*number)(TUserSettings&), int index, int32_t standard = 0)
{
    Control c = Num(page, button, label, number);
    c.kind = ControlKind::Colour;
    c.labelName = labelName;
    c.colourIndex = index;
    // A value of 0 does not mean that there is no standard colour: "ButActief" passes 0x000000 as
    // its real standard, while the three colours of page 3 leave the parameter out and get 0 as
    // well. The two cases cannot be told apart by this field.
    c.standardColour = standard;
    return c;
}

// Stores the function that yields the folder, not its result. The table is built once and kept, so
// a path worked out here would stay fixed for the rest of the run.
Control Dir(int page, const char* name, const char* label, QString& (*value)(TUserSettings&),
            QString (*folder)())
{
    Control c = Edt(page, name, label, value);
    c.kind = ControlKind::Folder;
    c.folder = folder;
    return c;
}

// Adds a file name to a folder row. The kind passes through three values on the way: Edt sets
// Text, Dir makes it Folder and the assignment below makes it Template. The last one counts, so
// the assignment must stay after the call.
Control Tpl(int page, const char* name, const char* label, QString& (*value)(TUserSettings&),
            QString (*folder)(), const char* fileName)
{
    Control c = Dir(page, name, label, value, folder);
    c.kind = ControlKind::Template;
    c.templateName = fileName;
    return c;
}

// A row without any settings accessor: it gives a control its page, name and place, while its
// value has to be handled by the dialog's own code. The names used with it are those of public
// members of TVoorkeuren, for instance "CmbFont" and "ButStandaard". Adding one here therefore
// also asks for code in the dialog.
Control Fix(int page, const char* name, const char* label = "")
{
    Control c;
    c.page = page;
    c.name = name;
    c.text = label;
    c.kind = ControlKind::Fixed;
    return c;
}

// Plain text on a page. Like Fix it has no accessor, so it takes no part in reading or storing;
// unlike Fix it requires its text.
Control Note(int page, const char* name, const char* text)
{
    Control c = Fix(page, name, text);
    c.kind = ControlKind::Note;
    return c;
}

// Shorthands that keep the rows short. H and A are the last argument of Chk; a check box given
// neither has HintCursor::None. After and Above are passed to Label.
constexpr HintCursor H = HintCursor::WhileHintsShown;
constexpr HintCursor A = HintCursor::Always;
constexpr LabelPlace After = LabelPlace::After;
constexpr LabelPlace Above = LabelPlace::Above;

// Appends rows, putting each in the box with the heading given.
class Table
{
public:
    // The order of the calls and of the rows within a call is the order of the finished table. The
    // heading may be nullptr, which leaves the rows without one. The same heading may be used on
    // several pages, since each row carries its own page number.
    void Add(const char* group, std::initializer_list<Control> rows)
    {
        // Copies on purpose: the elements of an initializer_list are const, so the heading cannot
        // be filled in on the row itself. The copy can then be moved into the vector.
        for (Control c : rows) {
            // A row that already has a box keeps it. This is how one call can hold rows for the
            // outer box and for a box inside it, as with "Status" within "MyHeritage Matches".
            if (!c.group) c.group = group;
            m_rows.push_back(std::move(c));
        }
    }
    // Gives the rows away and leaves the table empty, so call it once, after the last Add.
    std::vector<Control> Take() { return std::move(m_rows); }

private:
    // All rows so far, of every page, in the order in which they were added.
    std::vector<Control> m_rows;
};

// Builds the complete list of rows, one page after another. The using directive brings in the
// folder functions. On page 10 BackupFolder appears twice in one row with different meanings:
// inside TEXT it is a member of the settings section, while &BackupFolder is the folder function.
// They do not clash, because the member is reached through the section.
std::vector<Control> BuildControls()
{
    using namespace nsStirwenFolder;
    // Radio groups: 1 numbering, 2 order, 3 descendants, 4 privacy.
    Table t;

    // Page 0 "Algemeen" (the font size is an up-down control the dialog makes).
    t.Add(nullptr, {
                       Chk(0, "ChkUpdate", "Controleren op updates bij opstarten",
                           FLAG(PreferencesMain, CheckForUpdates)),
                       Fix(0, "UpDownLettergrootte", "Lettergrootte"),
                       Note(0, "LblStirwenherstart", "N.B. Na wijziging herstart Stirwen automatisch"),
                       Chk(0, "ChkHint", "Hints zichtbaar", FLAG(PreferencesScreenMain, ShowHint), H),
                       Fix(0, "butToonDialogen"),
                   });

    // Page 1 "Rapporten" (the two font lists are made by the dialog).
    t.Add("Algemeen", {
                          Chk(1, "ChkKCode", "Code", FLAG(PreferencesReport, PublishCode), H),
                          Chk(1, "ChkKIndex", "Index", FLAG(PreferencesReport, PublishIndex), H),
                      });
    // Both lists are Fix rows, so neither font setting is reachable through this table; a change
    // to how they are stored belongs in the dialog.
    t.Add("Lettertype en -grootte", {
                                        Fix(1, "CmbFont", "Lettertype"),
                                        Fix(1, "CmbFontSize", "Lettergrootte"),
                                    });
    // Four texts from one array, with the same index in the setting and in the picture:
    // "EdtZeker2" edits ReliabilityText[2] and shows CERTAINTY(2). Keep the two numbers equal, or
    // a text appears beside the picture of another level. Each text has a length limit of 31 and
    // the ansi flag set.
    t.Add("Zekerheid",
          {
              Chk(1, "ChkRapportZekerheid", "Tonen", FLAG(PreferencesReport, PublishReliability)),
              Edt(1, "EdtZeker0", "Zeker", TEXT(PreferencesReport, ReliabilityText[0]), 31, true)
                  .Picture(CERTAINTY(0)),
              Edt(1, "EdtZeker1", "Waarschijnlijk", TEXT(PreferencesReport, ReliabilityText[1]), 31, true)
                  .Picture(CERTAINTY(1)),
              Edt(1, "EdtZeker2", "Twijfelachtig", TEXT(PreferencesReport, ReliabilityText[2]), 31, true)
                  .Picture(CERTAINTY(2)),
              Edt(1, "EdtZeker3", "Onbetrouwbaar", TEXT(PreferencesReport, ReliabilityText[3]), 31, true)
                  .Picture(CERTAINTY(3)),
          });
    // Three separate bools in radio group 1. Code that sets one of them in the settings must clear
    // the other two itself, as nothing in their storage prevents two from being true.
    t.Add("Nummering (nageslacht)",
          {
              Rad(1, "ChkGNumOp", "Opeenvolgend", FLAG(PreferencesReport, NumberingConsecutive), 1),
              Rad(1, "ChkGNumSub", "Subnummering", FLAG(PreferencesReport, NumberingSub), 1),
              Rad(1, "ChkGNumRom", "Romeinse nummering", FLAG(PreferencesReport, NumberingRomain), 1),
          });
    // The two directions are two settings, not one bool and its opposite, so both have to be
    // written when the choice changes.
    t.Add(
        "Volgorde (reeks)",
        {
            Rad(1, "RadHedenVerleden", "Van heden naar verleden", FLAG(PreferencesReport, PresentToPast), 2),
            Rad(1, "RadVerledenHeden", "Van verleden naar heden", FLAG(PreferencesReport, PastToPresent), 2),
        });
    t.Add("Lijnen (overige rapporten)",
          {
              Chk(1, "ChkKLijnMan", "Mannelijk", FLAG(PreferencesReport, LineMale)),
              Chk(1, "ChkKLijnVrouw", "Vrouwelijk", FLAG(PreferencesReport, LineFemale)),
          });
    // The number has an empty label because the caption of the check box before it, "Aantal
    // generaties:", introduces it. That only reads well while the two rows stay together in this
    // order. The length limit of 2 leaves room for values up to 99.
    t.Add(
        "Begrenzing",
        {
            Chk(1, "ChkKAantal", "Aantal generaties:", FLAG(PreferencesReport, GenerationLimit)),
            Num(1, "KGeslachten", "", NUMBER(PreferencesReport, GenerationAmount), NumberRule::Generations, 2)
                .Beside(),
        });
    t.Add("Extra", {Chk(1, "ChkGendex", "Genereer Gendex-bestand", FLAG(PreferencesReport, Gendex))});
    // The list has twelve entries: nine with a caption and three empty ones at the end. Insert no
    // entry in the middle without checking how the stored number is used, as that would shift the
    // position of those after it.
    t.Add("IE Compatibiliteit-modus",
          {
              // Named by the heading of its box.
              Cmb(1, "CmbIECompatibilityMode", "", NUMBER(PreferencesReport, IECompatibilityMode),
                  {"IE7-modus (standaard)", "IE8-modus (standaard DOCTYPE)", "IE8-modus (elk DOCTYPE)",
                   "IE9-modus (standaard DOCTYPE)", "IE9-modus (elk DOCTYPE)",
                   "IE10-modus (standaard DOCTYPE)", "IE10-modus (elk DOCTYPE)",
                   "IE11-modus (standaard DOCTYPE)", "IE11-modus (elk DOCTYPE)", "", "", ""}),
              Note(1, "LblIEHerstart", "(Na wijzigen Stirwen opnieuw starten)"),
          });

    // Page 2 "Bestanden".
    t.Add("Standaard mappen", {
                                  Dir(2, "EdtMapOverzichten", "Rapportuitvoer",
                                      TEXT(PreferencesReportPath, Report), &ReportOutputFolder),
                                  Dir(2, "EdtMapSjablonen", "Eigen sjablonen en invoegtoepassingen",
                                      TEXT(PreferencesReportPath, ReportAndPlugin), &PluginFolder)
                                      .Label(Above),
                              });
    // Each row pairs a setting with a folder function and the file name of a template. These are
    // the names of real report files, so they must be spelled exactly as the files are, including
    // the extension.
    t.Add("Standaard tekstrapporten",
          {
              Tpl(2, "edtSjabloonVG", "Voorgeslacht", TEXT(PreferencesReportPath, TextAncestor),
                  &StandardReportsFolder, "Kwartierstaat.qsj"),
              Tpl(2, "edtSjabloonPersoon", "Persoonskaart", TEXT(PreferencesReportPath, TextTreeRoot),
                  &StandardReportsFolder, "Persoonskaart.qsj"),
              Tpl(2, "edtSjabloonNG", "Nageslacht", TEXT(PreferencesReportPath, TextDecendant),
                  &StandardReportsFolder, "Parenteel.qsj"),
          });
    // The captions repeat those of the text reports; the control names and the settings differ,
    // and so does the folder, here GraphicReportsFolder. Look a field up by its name, never by its
    // caption.
    t.Add("Standaard grafische rapporten",
          {
              Tpl(2, "edtSjabloonGrafischVG", "Voorgeslacht", TEXT(PreferencesReportPath, GraphicAncestor),
                  &GraphicReportsFolder, "Kwartierstaat (Grafisch).qsj"),
              Tpl(2, "edtSjabloonGrafischNG", "Nageslacht", TEXT(PreferencesReportPath, GraphicDecendant),
                  &GraphicReportsFolder, "Parenteel (Grafisch).qsj"),
          });

    // Page 3 "Grafisch".
    t.Add("Achtergrondkleur",
          {
              Col(3, "ButGrafischMan", nullptr, "Man", NUMBER(PreferencesReportGraphic, ColorMale), 8),
              Col(3, "ButGrafischVrouw", nullptr, "Vrouw", NUMBER(PreferencesReportGraphic, ColorFemale), 9),
              Col(3, "ButGrafischMV", nullptr, "M/V", NUMBER(PreferencesReportGraphic, ColorUnknown), 10),
          });
    // "em" is a word placed behind the field, not part of the value. The rule is the default
    // Strict, unlike the picture sizes on page 4, which use ZeroIsTen.
    t.Add("Formaat grafisch veld",
          {Num(3, "EdtGrafischBreed", "Breedte", NUMBER(PreferencesReportGraphic, ImageWidth)).Then("em")});
    // The number of generations per page has the rule AtLeastTwo, both here and for "Nageslacht"
    // below; change the two together if the limit should stay the same for both charts.
    t.Add("Kwartierstaat",
          {
              Chk(3, "ChkGeregistreerdeVoorouders", "Alleen geregistreerde voorouders",
                  FLAG(PreferencesReportGraphic, PublishRegisteredAncestors)),
              Num(3, "EdtGrafischVoorgeslacht", "Generaties per pagina",
                  NUMBER(PreferencesReportGraphic, AncestorsGenerations), NumberRule::AtLeastTwo),
          });
    // The name "_PREFDATA" does not follow the pattern of the other check boxes, but it is the key
    // of this row like any other name. Rename it only together with every place that looks it up.
    t.Add("Nageslacht",
          {
              Chk(3, "_PREFDATA", "Toon datums en plaatsen",
                  FLAG(PreferencesReportGraphic, PublishDescendantDateAndPlace)),
              Num(3, "EdtGrafischNageslacht", "Generaties per pagina",
                  NUMBER(PreferencesReportGraphic, DescendantGenerations), NumberRule::AtLeastTwo),
          });
    // These two settings are shared by both charts, which is why they stand in a box of their own
    // and not in either of the two above.
    t.Add("Kwartierstaat en nageslacht", {
                                             Chk(3, "ChkKwartierherhaling", "Herhaling tonen",
                                                 FLAG(PreferencesReportGraphic, PublishPedigreeRepeat)),
                                             Chk(3, "ChkKwartiernummer", "Nummering tonen",
                                                 FLAG(PreferencesReportGraphic, PublishPedigreeNumber)),
                                         });
    t.Add("Overig", {Chk(3, "ChkGeslachtsaanduiding", "Geslachtsaanduiding tonen",
                         FLAG(PreferencesReportGraphic, PublishGender))});

    // Page 4 "Tekst".
    t.Add(
        "Algemeen",
        {
            Chk(4, "chkSecret", "[*Beveiligde*] tekst", FLAG(PreferencesReportText, PublishSecretText)),
            Chk(4, "ChkKBron", "Bronvermeldingen", FLAG(PreferencesReportText, PublishSource), H),
            Chk(4, "ChkKGetuigen", "Getuigen", FLAG(PreferencesReportText, PublishWitness), H),
            Chk(4, "ChkKKinderen", "Kinderen", FLAG(PreferencesReportText, PublishChildren), H),
            Chk(4, "ChkKFoto", "Materiaal", FLAG(PreferencesReportText, PublishImage), H),
            Chk(4, "ChkFotoSingle", "Maximaal één foto", FLAG(PreferencesReportText, PublishSingleImage)),
            Chk(4, "ChkPREFPHOTPART", "Foto partner naast persoon",
                FLAG(PreferencesReportText, PublishImagePartner)),
            Chk(4, "ChkKNotGeboorte", "Notitie bij geboorte", FLAG(PreferencesReportText, PublishNoteBirth),
                H),
            Chk(4, "ChkKNotOverlijden", "Notitie bij overlijden",
                FLAG(PreferencesReportText, PublishNoteDeath), H),
            Chk(4, "ChkKNotPersoon", "Notitie bij persoon", FLAG(PreferencesReportText, PublishNotePerson),
                H),
            Chk(4, "ChkNotDiversen", "Notitie bij publiceren",
                FLAG(PreferencesReportText, PublishNotePublish), A),
            Chk(4, "ChkKNotHuwelijk", "Notitie bij relatie", FLAG(PreferencesReportText, PublishNoteMarriage),
                H),
            Chk(4, "chkOvl", "Ovl-afhandeling", FLAG(PreferencesReportText, CheckDeath), A),
            Num(4, "edtOvlLeeftijd", "Tot", NUMBER(PreferencesReportText, CheckDeathAge),
                NumberRule::LeadingDigits)
                .Label(LabelPlace::Before, "lblOvlTot")
                .Then("jaar geleden", "lblOvlJaar"),
            Edt(4, "edtOvlTekst", "de volgende tekst gebruiken", TEXT(PreferencesReportText, CheckDeathText))
                .Label(Above, "lblOvlTekst"),
        });
    // The same eleven facts, in the same order, return on page 9 for the export, with their own
    // settings in PreferencesGedcom. A new fact needs a row in both places, and its name in the
    // matching list of ShiftGroups.
    t.Add(
        "Feiten",
        {
            Chk(4, "ChkKAdres", "Adres", FLAG(PreferencesReportText, PublishAddress), H),
            Chk(4, "ChkKBeroep", "Beroep", FLAG(PreferencesReportText, PublishOccupation), H),
            Chk(4, "ChkFunctie", "Functie", FLAG(PreferencesReportText, PublishFunction), A),
            Chk(4, "ChkHeerlijkheid", "Heerlijkheid", FLAG(PreferencesReportText, PublishLordship), A),
            Chk(4, "ChkOnderscheiding", "Onderscheiding", FLAG(PreferencesReportText, PublishDecoration), A),
            Chk(4, "ChkOpleiding", "Opleiding", FLAG(PreferencesReportText, PublishEducation), A),
            Chk(4, "ChkPredikaat", "Predikaat", FLAG(PreferencesReportText, PublishPredicate), A),
            Chk(4, "ChkReligie", "Religie", FLAG(PreferencesReportText, PublishReligion), H),
            Chk(4, "ChkTitel", "Titel", FLAG(PreferencesReportText, PublishTitle), A),
            Chk(4, "ChkVermelding", "Vermelding", FLAG(PreferencesReportText, PublishMention), A),
            Chk(4, "ChkKOverig", "Overige", FLAG(PreferencesReportText, PublishAdditional), H),
        });
    // Radio group 3, again with one bool for each button.
    t.Add("Uitwerken (nageslacht)",
          {
              Rad(4, "RadGeneratie", "Per generatie", FLAG(PreferencesReportText, DescendentsGeneration), 3),
              Rad(4, "RadTak", "Per tak", FLAG(PreferencesReportText, DescendentsBranch), 3),
          });
    // These two boxes are not in the page 4 list of ShiftGroups, which covers only the boxes
    // "Algemeen" and "Feiten".
    t.Add("Datum",
          {
              Chk(4, "ChkDateDayName", "Naam van de dag", FLAG(PreferencesReportText, NameOfDay)),
              Chk(4, "ChkDateMonthName", "Naam van de maand", FLAG(PreferencesReportText, NameOfMonth)),
          });
    // Width and height both take the rule ZeroIsTen. They are separate from the width on page 3:
    // that one is ImageWidth of PreferencesReportGraphic, these belong to PreferencesReportText.
    t.Add("Formaat afbeelding", {
                                    Num(4, "EdtFotoBreedte", "Breedte",
                                        NUMBER(PreferencesReportText, ImageWidth), NumberRule::ZeroIsTen)
                                        .Then("em"),
                                    Num(4, "EdtFotoHoogte", "Hoogte",
                                        NUMBER(PreferencesReportText, ImageHeight), NumberRule::ZeroIsTen)
                                        .Then("em"),
                                });
    // Heading and caption also occur on page 3, but this is the setting for text reports,
    // PedigreeRepeat, and not PublishPedigreeRepeat.
    t.Add("Kwartierstaat", {Chk(4, "ChkTekstKwartierherhaling", "Herhaling tonen",
                                FLAG(PreferencesReportText, PedigreeRepeat))});

    // Page 5 "Vensters".
    t.Add("Personen", {
                          Col(5, "ButActief", "LblColActief", "Standaard",
                              NUMBER(PreferencesScreen, ColorStandard), 0, 0x000000),
                          Col(5, "ButVoorouders", "LblColVoorouders", "Voorouders referentie",
                              NUMBER(PreferencesScreen, ColorAncestors), 1, 0x77003C),
                          Col(5, "ButReferentie", "LblColReferentie", "Referentie",
                              NUMBER(PreferencesScreen, ColorTreeRoot), 2, 0x0000FF),
                          Col(5, "ButNageslacht", "LblColNageslacht", "Nageslacht referentie",
                              NUMBER(PreferencesScreen, ColorDescendants), 3, 0x008000),
                      });
    // The colour indexes continue from the box "Personen", 4 to 7 after 0 to 3. The standard for
    // "ButColEdit" does not fit in a positive int32_t, so it is written as unsigned and cast,
    // which gives -16777211. Code that handles these numbers must therefore accept negative values
    // and not treat them as an error.
    t.Add("Overig", {
                        Col(5, "ButSelBack", "LblSelBack", "Selectie",
                            NUMBER(PreferencesScreen, ColorSelection), 4, 0xE8E8E8),
                        Col(5, "ButSelFront", "LblSelFront", "Kaders", NUMBER(PreferencesScreen, ColorFrame),
                            5, 0xD3D9DC),
                        Col(5, "ButColEdit", "LblColEdit", "Invoer primair",
                            NUMBER(PreferencesScreen, ColorPrimary), 6, static_cast<int32_t>(0xFF000005u)),
                        Col(5, "ButColInput", "LblColInput", "Invoer secundair",
                            NUMBER(PreferencesScreen, ColorSecondary), 7, 0xF0FBFF),
                        Chk(5, "chkLijst", "inclusief lijsten", FLAG(PreferencesScreen, ColorIncludeLists)),
                        Fix(5, "ButStandaard"),
                    });
    // A grid of four rows and three columns. The first box of each row carries the row's caption
    // and picture and the next two are placed beside it, always in the order Tab, Lijst, Persoon.
    // That order has to agree with the column headings given for "Symbolen" in Groups, otherwise a
    // box stands under the wrong heading. The boxes have no caption of their own.
    t.Add("Symbolen",
          {
              Chk(5, "ChkAanduidingNotitieTab", "", FLAG(PreferencesScreen, ShowTabNote), H)
                  .Row("Notitie")
                  .Picture(SYMBOL(Notitie)),
              Chk(5, "ChkAanduidingNotitieLijst", "", FLAG(PreferencesScreen, ShowListNote), H).Beside(),
              Chk(5, "ChkAanduidingNotitiePersoon", "", FLAG(PreferencesScreen, ShowPersonNote), H).Beside(),
              Chk(5, "ChkAanduidingBestandTab", "", FLAG(PreferencesScreen, ShowTabFile), H)
                  .Row("Bestand")
                  .Picture(SYMBOL(Bestand)),
              Chk(5, "ChkAanduidingBestandLijst", "", FLAG(PreferencesScreen, ShowListFile), H).Beside(),
              Chk(5, "ChkAanduidingBestandPersoon", "", FLAG(PreferencesScreen, ShowPersonFile), H).Beside(),
              Chk(5, "ChkAanduidingFeitenTab", "", FLAG(PreferencesScreen, ShowTabFact), H)
                  .Row("Feiten")
                  .Picture(SYMBOL(Feiten)),
              Chk(5, "ChkAanduidingFeitenLijst", "", FLAG(PreferencesScreen, ShowListFact), H).Beside(),
              Chk(5, "ChkAanduidingFeitenPersoon", "", FLAG(PreferencesScreen, ShowPersonFact), H).Beside(),
              Chk(5, "ChkAanduidingTodoTab", "", FLAG(PreferencesScreen, ShowTabTodo), H)
                  .Row("Privacy en Uitzoeken")
                  .Picture(SYMBOL(Privacy)),
              Chk(5, "ChkAanduidingTodoLijst", "", FLAG(PreferencesScreen, ShowListTodo), H).Beside(),
              Chk(5, "ChkAanduidingTodoPersoon", "", FLAG(PreferencesScreen, ShowPersonTodo), H).Beside(),
          });

    // Page 6 "Hoofdvenster".
    t.Add(nullptr,
          {
              Chk(6, "ChkZekerheid", "Zekerheid zichtbaar", FLAG(PreferencesScreenMain, ShowReliability), H),
              Chk(6, "ChkVisPersonenlijst", "Personenlijst zichtbaar",
                  FLAG(PreferencesScreenMain, ShowPersons), A),
              Chk(6, "ChkGeslacht", "Geslachtsaanduiding zichtbaar", FLAG(PreferencesScreenMain, ShowGender),
                  H),
              Chk(6, "ChkDtbVast", "Doop- en begrafenisveld altijd zichtbaar",
                  FLAG(PreferencesScreenMain, ShowBaptismAndBurialDate), H),
              Chk(6, "ChkVisLeeftijd", "Leeftijdsoverzicht zichtbaar",
                  FLAG(PreferencesScreenMain, ChronologyVisible)),
              Chk(6, "ChkVisMateriaal", "Materiaal zichtbaar", FLAG(PreferencesScreenMain, ShowImages)),
              Chk(6, "ChkVisNotitie", "Notitie zichtbaar", FLAG(PreferencesScreenMain, ShowNote)),
              Chk(6, "ChkAutoTab", "Automatisch tabbladen selecteren",
                  FLAG(PreferencesScreenMain, AutomaticTab)),
              Chk(6, "ChkVerwantGraad", "Toon verwantschapsgraad indien omschrijving ontbreekt",
                  FLAG(PreferencesScreenMain, ShowRelationshipWithoutDescription)),
          });

    // Page 7 "Kalender".
    t.Add(nullptr,
          {
              Dat(7, "GeboorteNa", "Alleen geboren na:", NUMBER(PreferencesScreenCalendar, BornAfter)),
              Dat(7, "OverlijdenNa", "Alleen overleden na:", NUMBER(PreferencesScreenCalendar, DiedAfter)),
          });

    // Page 8 "Privacy".
    t.Add("Privacyfilter", {Chk(8, "chkPrivacy", "Actief", FLAG(PreferencesPrivacy, Active))});
    // Labels and trailing words make one sentence across the three fields. With 100, 75 and 110
    // filled in it reads: 100 jaar na overlijden of 75 jaar na relatie of 110 jaar na geboorte.
    // The last field has no "of" behind it, so a fourth condition means adding one there.
    t.Add("Publiceer een persoon:",
          {
              Num(8, "edtPrivacyOverlijden", "jaar na overlijden",
                  NUMBER(PreferencesPrivacy, YearsAfterDeath), NumberRule::Strict, 63)
                  .Label(After)
                  .Then("of", "lblPrivacyOf1"),
              Num(8, "edtPrivacyRelatie", "jaar na relatie", NUMBER(PreferencesPrivacy, YearsAfterRelation),
                  NumberRule::Strict, 63)
                  .Label(After)
                  .Then("of", "lblPrivacyOf2"),
              Num(8, "edtPrivacyGeboorte", "jaar na geboorte", NUMBER(PreferencesPrivacy, YearsAfterBirth),
                  NumberRule::Strict, 63)
                  .Label(After),
          });
    // Radio group 4. The text field belongs to the last button, "Toon aanduiding", and stands
    // beside it; it has no label because that button names it. Keep it directly after that button.
    t.Add("Indien niet publiceren:",
          {
              Rad(8, "chkPrivacyNiets", "Persoon uitsluiten", FLAG(PreferencesPrivacy, PublishNothing), 4),
              Rad(8, "chkPrivacyNaam", "Toon alleen voor- en achternaam",
                  FLAG(PreferencesPrivacy, PublishName), 4),
              Rad(8, "chkPrivacyAanduiding", "Toon aanduiding", FLAG(PreferencesPrivacy, PublishText), 4),
              Edt(8, "edtAanduiding", "", TEXT(PreferencesPrivacy, TextToPublish)).Beside(),
          });
    // Outside both boxes, hence the nullptr heading.
    t.Add(nullptr, {Fix(8, "ButPFStandaard")});

    // Page 9 "GEDCOM-export".
    t.Add("Exporteer",
          {Chk(9, "ChkGedcomUitbreidingen", "Stirwen-uitbreidingen die buiten de GEDCOM-standaard vallen",
               FLAG(PreferencesGedcom, ExportNonStandardTags))});
    // "ChkGedcomBeveiligdeTekstZonderMarkering" is the one check box of this page that is not
    // among the members of the page's list in ShiftGroups; it is named there separately. Another
    // box added here has to be added to that list to take part in it.
    t.Add("Algemeen",
          {
              Chk(9, "ChkGedcomBeveiligdeTekst", "[*Beveiligde*] tekst",
                  FLAG(PreferencesGedcom, ExportSecretText)),
              Chk(9, "ChkGedcomBeveiligdeTekstZonderMarkering", "Zonder markering",
                  FLAG(PreferencesGedcom, ExportSecretTextWithoutMarks)),
              Chk(9, "ChkGedcomBron", "Bronvermeldingen", FLAG(PreferencesGedcom, ExportSource), A),
              Chk(9, "ChkGedcomCode", "Code", FLAG(PreferencesGedcom, ExportCode), A),
              Chk(9, "ChkGedcomGetuigen", "Getuigen", FLAG(PreferencesGedcom, ExportWitness), A),
              Chk(9, "ChkGedcomKinderen", "Kinderen", FLAG(PreferencesGedcom, ExportChild), A),
              Chk(9, "ChkGedcomMateriaal", "Materiaal", FLAG(PreferencesGedcom, ExportImage), A),
              Chk(9, "_PREFGEDCPHOTPRIV", "Alleen publiceerbaar materiaal",
                  FLAG(PreferencesGedcom, ImagePublic)),
              Chk(9, "_PREFGEDCONEPHOT", "Maximaal één foto", FLAG(PreferencesGedcom, ImageOne)),
              Chk(9, "_PREFGEDCPHOTCOPY", "Kopiëren naar aparte map", FLAG(PreferencesGedcom, ImageCopy)),
              Chk(9, "ChkGedcomNotitieGeboorte", "Notitie bij geboorte",
                  FLAG(PreferencesGedcom, ExportNoteBirth), A),
              Chk(9, "ChkGedcomNotitieOverlijden", "Notitie bij overlijden",
                  FLAG(PreferencesGedcom, ExportNoteDeath), A),
              Chk(9, "ChkGedcomNotitiePersoon", "Notitie bij persoon",
                  FLAG(PreferencesGedcom, ExportNotePerson), A),
              Chk(9, "ChkGedcomNotitieDiversen", "Notitie bij publiceren",
                  FLAG(PreferencesGedcom, ExportNotePublish), A),
              Chk(9, "ChkGedcomNotitieRelatie", "Notitie bij relatie",
                  FLAG(PreferencesGedcom, ExportNoteRelation), A),
              Chk(9, "ChkGedcomVoorvoegselApart", "Tussenvoegsel in tag SPFX",
                  FLAG(PreferencesGedcom, UseSpfx), A),
          });
    // Counterpart of the box "Feiten" on page 4. Heading and captions are equal, so only the page
    // number and the control names keep the two apart.
    t.Add("Feiten",
          {
              Chk(9, "ChkGedcomFeitAdres", "Adres", FLAG(PreferencesGedcom, ExportFactAddress), A),
              Chk(9, "ChkGedcomFeitBeroep", "Beroep", FLAG(PreferencesGedcom, ExportFactOccupation), A),
              Chk(9, "ChkGedcomFeitFunctie", "Functie", FLAG(PreferencesGedcom, ExportFactFunction), A),
              Chk(9, "ChkGedcomFeitHeerlijkheid", "Heerlijkheid", FLAG(PreferencesGedcom, ExportFactLordship),
                  A),
              Chk(9, "ChkGedcomFeitOnderscheiding", "Onderscheiding",
                  FLAG(PreferencesGedcom, ExportFactDecoration), A),
              Chk(9, "ChkGedcomFeitOpleiding", "Opleiding", FLAG(PreferencesGedcom, ExportFactEducation), A),
              Chk(9, "ChkGedcomFeitPredikaat", "Predikaat", FLAG(PreferencesGedcom, ExportFactPredicate), A),
              Chk(9, "ChkGedcomFeitReligie", "Religie", FLAG(PreferencesGedcom, ExportFactReligion), A),
              Chk(9, "ChkGedcomFeitTitel", "Titel", FLAG(PreferencesGedcom, ExportFactTitle), A),
              Chk(9, "ChkGedcomFeitVermelding", "Vermelding", FLAG(PreferencesGedcom, ExportFactMention), A),
              Chk(9, "ChkGedcomFeitOverig", "Overige", FLAG(PreferencesGedcom, ExportFactAdditional), A),
          });
    // Has no heading, but does have a place of its own: Groups contains an entry for page 9 with
    // nullptr as heading. The seven captions include UTF-8 twice, with and without BOM, so they
    // are separate choices.
    t.Add(nullptr, {Cmb(9, "CmbKarakterset", "Karakterset", NUMBER(PreferencesGedcom, CharacterSet),
                        {"ASCII", "ANSEL", "ANSI", "UTF-8", "UTF-8 (zonder BOM)", "UTF-16 (Big Endian)",
                         "UTF-16 (Little Endian)"})});

    // Page 10 "Veiligheidskopie".
    t.Add(nullptr, {Dir(10, "EdtMapVeiligheidskopie", "Standaardmap voor veiligheidskopie",
                        TEXT(PreferencesBackup, BackupFolder), &BackupFolder)
                        .Label(Above)});
    // Applies to a backup the user starts; the settings for the automatic one follow in the next
    // box. Both sets live in PreferencesBackup, as does the folder above them.
    t.Add("Handmatige veiligheidskopie",
          {
              Chk(10, "ChkBestandscontrole", "Bestandscontrole en -reparatie uitvoeren",
                  FLAG(PreferencesBackup, Reindex)),
              Chk(10, "ChkInclusiefMateriaal", "Inclusief materiaal", FLAG(PreferencesBackup, Files)),
          });
    // The maximum has the rule ZeroIsOne, in contrast to the other numeric fields, none of which
    // uses it.
    t.Add("Automatische veiligheidskopie",
          {
              Chk(10, "ChkCopyAfsluiten", "Bij afsluiten", FLAG(PreferencesBackup, BackupOnExit)),
              Num(10, "EdtCopyMax", "Maximum aantal", NUMBER(PreferencesBackup, BackupMaximum),
                  NumberRule::ZeroIsOne),
          });

    // Page 11 "Gebruiker".
    t.Add(nullptr, {
                       Edt(11, "edtNaam", "Naam", TEXT(PreferencesUser, Name), 63),
                       Edt(11, "edtStraat", "Straat", TEXT(PreferencesUser, Street), 63),
                       Edt(11, "edtPostcode", "Postcode", TEXT(PreferencesUser, Zip), 63),
                       Edt(11, "edtPlaats", "Plaats", TEXT(PreferencesUser, Place), 63),
                       Edt(11, "edtProvincie", "Provincie", TEXT(PreferencesUser, County), 63),
                       Edt(11, "edtLand", "Land", TEXT(PreferencesUser, Land), 63),
                       Edt(11, "edtTelefoon", "Telefoon", TEXT(PreferencesUser, Telephone), 63),
                       Edt(11, "edtFax", "Fax", TEXT(PreferencesUser, Fax), 63),
                       Edt(11, "edtEmail", "E-mail", TEXT(PreferencesUser, Email), 63),
                       Edt(11, "edtWeb", "Web", TEXT(PreferencesUser, WWW), 63),
                   });

    // Page 12 "Online diensten".
    t.Add("Privacyfilter",
          {Chk(12, "chkPrivacyOnline", "Actief", FLAG(PreferencesOnlineServices, PrivacyFilter))});
    // The control "ChkQuarn" is the box with the caption "MyHeritage". Together the two boxes form
    // the last entry of ShiftGroups, and they also occur in the second list of the first entry
    // there.
    t.Add("Online diensten",
          {
              Chk(12, "ChkTabOnlineInformatie", "Gebruik online diensten",
                  FLAG(PreferencesOnlineServices, UseOnlineServices)),
              Chk(12, "ChkQuarn", "MyHeritage", FLAG(PreferencesOnlineServices, UseMyHeritage)),
          });

    // Page 13 "MyHeritage" (the match-type list and the track bar are made by the dialog).
    t.Add("MyHeritage Matches",
          {
              Fix(13, "CmbMatchtype", "Type"),
              Chk(13, "ChkMatchConfirmed", "Bevestigd",
                  FLAG(PreferencesOnlineServicesMyHeritage, MatchesConfirmed))
                  .In("Status"),
              Chk(13, "ChkMatchPending", "Onbevestigd",
                  FLAG(PreferencesOnlineServicesMyHeritage, MatchesPending))
                  .In("Status"),
              Chk(13, "ChkMatchRejected", "Afgewezen",
                  FLAG(PreferencesOnlineServicesMyHeritage, MatchesRejected))
                  .In("Status"),
              Fix(13, "TBMinimalmatchconfidence", "Minimale betrouwbaarheid"),
              Fix(13, "LblMinimaleBetrouwbaarheid").Beside(),
              Chk(13, "ChkOffline", "Offline", FLAG(PreferencesOnlineServicesMyHeritage, MyHeritageOffline)),
              Num(13, "MHErrorcode", "HTTP Status",
                  NUMBER(PreferencesOnlineServicesMyHeritage, MyHeritageError), NumberRule::StrictNoFilter),
              Chk(13, "ChkCallMMAPIFromStirwen", "Call MyHeritage from Stirwen",
                  FLAG(PreferencesOnlineServicesMyHeritage, CallMyHeritageFromStirwen)),
          });
    // Stands outside the matches box. The button and the link are Fix rows with a member in the
    // dialog; the last row is plain text and needs no code.
    t.Add(nullptr, {
                       Fix(13, "ButQuarnDefault"),
                       Fix(13, "LblLearnAboutMH"),
                       Note(13, "LblNietZichtbaar", "Niet zichtbaar in definitieve versie"),
                   });

    // Page 14, the source list.
    t.Add(nullptr, {Chk(14, "ChkVisBronnenlijst", "Bronnenlijst zichtbaar",
                        FLAG(PreferencesScreenSource, ShowSources), A)});

    // Page 15 "Test" (the developer-log box and the repair flag are made by the dialog).
    t.Add(nullptr,
          {
              Chk(15, "ChkSimuleerProductieversie", "Simuleer productieversie",
                  FLAG(PreferencesTest, SimulatieProduction)),
              Chk(15, "ChkSimuleerXP", "Simuleer XP", FLAG(PreferencesTest, SimulateXP)),
              Fix(15, "ChkCodeSite"),
              Chk(15, "ChkMyHeritageMonitor", "MyHeritage-monitor", FLAG(PreferencesTest, MyHeritageMonitor)),
              Fix(15, "ChkBestandOCR"),
          });
    // Moves the rows out, so the local table ends its life empty and nothing is copied.
    return t.Take();
}

#undef FLAG
#undef NUMBER
#undef TEXT
#undef CERTAINTY
#undef SYMBOL

} // namespace

// The entry for page n stands at position n, from 0 to 15, and Control rows refer to pages by that
// same number. Insert a page at the end; in the middle it would shift the others and force new
// numbers in the rows, in TreeOrder and in Groups.
const std::vector<Page>& Pages()
{
    // The fourth value is the number of the page this one falls under, or -1 for none: 2, 3 and 4
    // fall under 1, pages 6 and 7 under 5, and 13 under 12. Page 14 has nullptr as its title, so
    // code that uses titles must allow for that.
    static const std::vector<Page> pages = {
        {0, "TabStirwenAlgemeen", "Algemeen", -1, 11610100},
        {1, "TabOverzichtAlgemeen", "Rapporten", -1, 11610200},
        {2, "TabOverzichtBestanden", "Bestanden", 1, 11610300},
        {3, "TabOverzichtGrafisch", "Grafisch", 1, 11610400},
        {4, "TabOverzichtTekst", "Tekst", 1, 11610500},
        {5, "TabSchermAlgemeen", "Vensters", -1, 11610600},
        {6, "TabSchermHoofdscherm", "Hoofdvenster", 5, 11610800},
        {7, "TabSchermKalender", "Kalender", 5, 11610900},
        {8, "tabPrivacy", "Privacy", -1, 11611100},
        {9, "TabUitvoer", "GEDCOM-export", -1, 11611200},
        {10, "TabVeiligheidskopie", "Veiligheidskopie", -1, 11611300},
        {11, "TabGebruiker", "Gebruiker", -1, 11611400},
        {12, "TabOnline", "Online diensten", -1, 11611500},
        {13, "TabQuarn", "MyHeritage", 12, 11611600},
        {14, "TabSchermBronnen", nullptr, -1, 0},
        {15, "TabTest", "Test", -1, 0},
    };
    return pages;
}

// The order of the tree differs from the page numbers: 11 comes after 12 and 13. Page 14 is
// absent, although it has a control. A page that falls under another comes after it, and no
// foreign page stands between them; keep it so when adding one.
const std::vector<int>& TreeOrder()
{
    static const std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 11, 15};
    return order;
}

// Extra particulars for boxes, not a list of all of them: pages 2, 8 and 12 have headings in
// BuildControls but no entry here. A heading identifies a box only together with its page, as
// "Kwartierstaat" occurs for pages 3 and 4 and "Feiten" for 4 and 9. Spell a heading exactly as in
// BuildControls.
const std::vector<Group>& Groups()
{
    // "Presentatie" has no rows of its own; it is named as the outer box of three others, just as
    // "MyHeritage Matches" is for "Status". It is listed before the boxes inside it. An entry with
    // nullptr as heading concerns the rows of that page added without one.
    static const std::vector<Group> groups = {
        {1, "Presentatie", 0},
        {1, "Algemeen", 0, "Presentatie"},
        {1, "Lettertype en -grootte", 0, "Presentatie"},
        {1, "Zekerheid", 0, "Presentatie"},
        {1, "Nummering (nageslacht)", 1},
        {1, "Volgorde (reeks)", 1},
        {1, "Lijnen (overige rapporten)", 1},
        {1, "Begrenzing", 1},
        {1, "Extra", 1},
        {1, "IE Compatibiliteit-modus", 1},
        {3, "Kwartierstaat", 1},
        {3, "Nageslacht", 1},
        {3, "Kwartierstaat en nageslacht", 1},
        {4, "Feiten", 1},
        {4, "Uitwerken (nageslacht)", 2},
        {4, "Datum", 2},
        {4, "Formaat afbeelding", 2},
        {4, "Kwartierstaat", 2},
        {5, "Symbolen", 1, nullptr, {"Tab", "Lijst", "Persoon"}, true},
        {9, "Exporteer", -1},
        {9, "Feiten", 1},
        {9, nullptr, 1},
        {10, nullptr, -1},
        {13, "Status", 0, "MyHeritage Matches"},
    };
    return groups;
}

// The list is made at the first call and never changes afterwards, so references and pointers to
// its rows stay valid until the program ends. The rows hold function pointers and not values, so a
// change of settings or profile does not require a new list.
const std::vector<Control>& Controls()
{
    static const std::vector<Control> controls = BuildControls();
    return controls;
}

// Sets of check boxes that belong together for a click with SHIFT. Members are given by control
// name and may come from different pages: the first set joins "ChkHint" of page 0, the boxes of
// page 6 and "ChkVisBronnenlijst" of page 14. The names are plain strings, so a control renamed in
// BuildControls must be renamed here as well.
const std::vector<ShiftGroup>& ShiftGroups()
{
    // Only the first entry fills its second list, which is not the same as its first: it lacks
    // "ChkVisBronnenlijst" and adds "ChkTabOnlineInformatie" and "ChkQuarn". The three symbol sets
    // each hold one column of the grid on page 5, so the four Tab boxes form one set and the boxes
    // of a row are never in the same set. Only the GEDCOM entry has a third value, the name of a
    // single box that its own list leaves out.
    static const std::vector<ShiftGroup> groups = {
        {{"ChkHint", "ChkDtbVast", "ChkZekerheid", "ChkGeslacht", "ChkVisLeeftijd", "ChkAutoTab",
          "ChkVerwantGraad", "ChkVisMateriaal", "ChkVisNotitie", "ChkVisPersonenlijst", "ChkVisBronnenlijst"},
         {"ChkHint", "ChkDtbVast", "ChkVisPersonenlijst", "ChkZekerheid", "ChkGeslacht", "ChkVisLeeftijd",
          "ChkVisMateriaal", "ChkVisNotitie", "ChkAutoTab", "ChkVerwantGraad", "ChkTabOnlineInformatie",
          "ChkQuarn"}},
        {{"ChkAanduidingNotitieTab", "ChkAanduidingBestandTab", "ChkAanduidingFeitenTab",
          "ChkAanduidingTodoTab"},
         {}},
        {{"ChkAanduidingNotitieLijst", "ChkAanduidingBestandLijst", "ChkAanduidingFeitenLijst",
          "ChkAanduidingTodoLijst"},
         {}},
        {{"ChkAanduidingNotitiePersoon", "ChkAanduidingBestandPersoon", "ChkAanduidingFeitenPersoon",
          "ChkAanduidingTodoPersoon"},
         {}},
        {{"chkSecret",       "ChkKBron",        "ChkKGetuigen",
          "ChkKKinderen",    "ChkKFoto",        "ChkFotoSingle",
          "ChkPREFPHOTPART", "ChkKNotGeboorte", "ChkKNotOverlijden",
          "ChkKNotPersoon",  "ChkNotDiversen",  "ChkKNotHuwelijk",
          "chkOvl",          "ChkKAdres",       "ChkKBeroep",
          "ChkFunctie",      "ChkHeerlijkheid", "ChkOnderscheiding",
          "ChkOpleiding",    "ChkPredikaat",    "ChkReligie",
          "ChkTitel",        "ChkVermelding",   "ChkKOverig"},
         {}},
        {{"ChkGedcomUitbreidingen",
          "ChkGedcomBeveiligdeTekst",
          "ChkGedcomBron",
          "ChkGedcomCode",
          "ChkGedcomGetuigen",
          "ChkGedcomKinderen",
          "ChkGedcomMateriaal",
          "_PREFGEDCPHOTPRIV",
          "_PREFGEDCONEPHOT",
          "_PREFGEDCPHOTCOPY",
          "ChkGedcomNotitieGeboorte",
          "ChkGedcomNotitieOverlijden",
          "ChkGedcomNotitiePersoon",
          "ChkGedcomNotitieDiversen",
          "ChkGedcomNotitieRelatie",
          "ChkGedcomVoorvoegselApart",
          "ChkGedcomFeitAdres",
          "ChkGedcomFeitBeroep",
          "ChkGedcomFeitFunctie",
          "ChkGedcomFeitHeerlijkheid",
          "ChkGedcomFeitOnderscheiding",
          "ChkGedcomFeitOpleiding",
          "ChkGedcomFeitPredikaat",
          "ChkGedcomFeitReligie",
          "ChkGedcomFeitTitel",
          "ChkGedcomFeitVermelding",
          "ChkGedcomFeitOverig"},
         {},
         "ChkGedcomBeveiligdeTekstZonderMarkering"},
        {{"ChkTabOnlineInformatie", "ChkQuarn"}, {}},
    };
    return groups;
}

} // namespace Voorkeuren
