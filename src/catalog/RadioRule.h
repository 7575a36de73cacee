#pragma once

#include <QByteArrayView>

// "radio" or "rádio" anywhere in a UTF-8 text, in any letter case ("Radiola" counts).
bool containsRadioWord(QByteArrayView utf8);
// The radio test for the category names of an account: the above, or "fm" as a word of its own
// ("FM Portugal" counts, "FMTV" does not).
bool isRadioCategoryName(QByteArrayView utf8);
