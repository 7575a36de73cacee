#pragma once

#include <QString>

// The sentence shown for a failure kind; any value that is not a known kind gets the sentence of
// "unknown".
QString playbackMessage(const QString &kind);

// Added to the message when every candidate address has failed (it starts with a space).
QString giveUpText();

// Whether the first address of a live or radio item may be tried a second time after this kind:
// not when access was refused or the stream cannot be handled.
bool allowsSecondTry(const QString &kind);

// Texts of protected content that was locked during playback.
QString protectedContentMessage(); // over the picture
QString protectedPageTitle();
QString protectedPageText();
