#pragma once
// Upper and lower case of one character (a Unicode code point): the simple
// mapping, one character to one, so "ß" stays "ß" and a character outside the
// basic plane is one character, not two units.

char32_t UpperCharacter(char32_t c);
char32_t LowerCharacter(char32_t c);
