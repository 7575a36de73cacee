#pragma once

#include <QString>

// A play time as the controls write it: "H:MM:SS" from one hour on, else "MM:SS" (whole seconds,
// hours without a leading zero). Negative and unknown times read as 00:00.
QString timeText(double seconds);
