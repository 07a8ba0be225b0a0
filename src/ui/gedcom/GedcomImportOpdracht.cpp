/*
 * Runs the import dialog modally and, once it was accepted, passes a newly made tree to the
 * caller's opener.
 */
#include "ui/gedcom/GedcomImportOpdracht.h"

#include "ui/gedcom/TDlgGedcom.h"

#include <QString>

bool ImporteerGedcom(QWidget* hoofdvenster, Stamboom* boom, std::function<bool()> sluitBoom,
                     const std::function<bool(const QString& pad)>& openBoom)
{
    TDlgGedcom dialoog(hoofdvenster);
    dialoog.ZetBoom(boom, std::move(sluitBoom));
    dialoog.Import->clear();
    dialoog.Output->clear();
    if (dialoog.exec() != QDialog::Accepted) return false;
    // Empty after an import into the open tree.
    if (!dialoog.NieuweBoom().isEmpty() && openBoom) openBoom(dialoog.NieuweBoom());
    return true;
}
