/*
 * Builds the snapshot as a mutable object and returns it shared and const.
 */
#include "reports/SjabInstellingen.h"

std::shared_ptr<const SjabInstellingen> SjabInstellingen::Nu()
{
    auto kopie = std::make_shared<SjabInstellingen>();
    kopie->gebruiker = nsStirwenSettings::UserSettings;
    kopie->boom = nsStamboomSettings::Settings();
    return kopie;
}
