#pragma once

#include <QStringView>

// A category name is adult when one of the words xxx, adulto(s), adult(s), adulte(s), porn,
// porno, pornografia, pornography or "18+" (blanks allowed before the plus) stands in it as a word
// of its own, in any letter case. Only ASCII letters and digits join words: accented letters,
// blanks and punctuation all separate them.
bool isAdultCategory(QStringView name);
