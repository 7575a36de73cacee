#pragma once

class QCoreApplication;

// Makes European Portuguese the program's only locale and installs the toolkit's own Portuguese
// texts for its controls. Answers how many translation catalogues were installed.
int installPortugueseLocale(QCoreApplication &application);
